#include "desktop/ScreenReader.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace lullwick {

namespace {

// An AT-SPI event's last argument: the application that sends it, as (service, root path).
struct ObjectReference {
    QString service;
    QDBusObjectPath path;
};

QDBusArgument& operator<<(QDBusArgument& argument, const ObjectReference& reference) {
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ObjectReference& reference) {
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}

}  // namespace

}  // namespace lullwick

Q_DECLARE_METATYPE(lullwick::ObjectReference)

namespace lullwick {

namespace {

// An AT-SPI object event, on the connection Qt's bridge registered the window's objects
// on, at the path the bridge gives the object.
void sendObjectEvent(QAccessibleInterface* iface, const QString& member, const QString& kind, int detail,
                     const QVariant& value) {
    QDBusConnection connection(QStringLiteral("a11y"));
    if (!connection.isConnected() || !iface || !iface->isValid()) return;
    static const QMetaType registered = qDBusRegisterMetaType<ObjectReference>();
    (void)registered;
    const QString path = QStringLiteral("/org/a11y/atspi/accessible/") + QString::number(QAccessible::uniqueId(iface));
    QDBusMessage signal = QDBusMessage::createSignal(path, QStringLiteral("org.a11y.atspi.Event.Object"), member);
    const ObjectReference application{connection.baseService(),
                                      QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"))};
    signal << kind << detail << 0 << QVariant::fromValue(QDBusVariant(value)) << QVariant::fromValue(application);
    connection.send(signal);
}

}  // namespace

bool tellScreenReader(QAccessibleEvent* event) {
    switch (event->type()) {
        // Qt's bridge sends these with a reference to the object instead of the new text,
        // which Orca cannot speak.
        case QAccessible::NameChanged:
        case QAccessible::DescriptionChanged: {
            QAccessibleInterface* iface = event->accessibleInterface();
            if (!iface) return true;
            const bool name = event->type() == QAccessible::NameChanged;
            sendObjectEvent(iface, QStringLiteral("PropertyChange"),
                            name ? QStringLiteral("accessible-name") : QStringLiteral("accessible-description"), 0,
                            iface->text(name ? QAccessible::Name : QAccessible::Description));
            return true;
        }
        // Qt's bridge passes on only the checked, active, disabled and focused states.
        case QAccessible::StateChanged: {
            const QAccessible::State changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
            QAccessibleInterface* iface = event->accessibleInterface();
            if (iface && (changed.expanded || changed.collapsed)) {
                sendObjectEvent(iface, QStringLiteral("StateChanged"), QStringLiteral("expanded"),
                                iface->state().expanded ? 1 : 0, 0);
            }
            return false;
        }
        default:
            return false;
    }
}

}  // namespace lullwick
