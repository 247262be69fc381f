#include "linux/desktop/PortalFileChooser.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QWindow>

namespace lullwick {

namespace {

constexpr const char* kService = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kInterface = "org.freedesktop.portal.FileChooser";
constexpr const char* kRequest = "org.freedesktop.portal.Request";

// A filter as the portal takes it, a(sa(us)): its name and (kind, pattern) rules, kind 0
// a glob pattern.
struct FilterRule {
    uint kind = 0;
    QString pattern;
};
struct Filter {
    QString name;
    QList<FilterRule> rules;
};

}  // namespace

}  // namespace lullwick

Q_DECLARE_METATYPE(lullwick::FilterRule)
Q_DECLARE_METATYPE(lullwick::Filter)

namespace lullwick {

namespace {

QDBusArgument& operator<<(QDBusArgument& argument, const FilterRule& rule) {
    argument.beginStructure();
    argument << rule.kind << rule.pattern;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, FilterRule& rule) {
    argument.beginStructure();
    argument >> rule.kind >> rule.pattern;
    argument.endStructure();
    return argument;
}
QDBusArgument& operator<<(QDBusArgument& argument, const Filter& filter) {
    argument.beginStructure();
    argument << filter.name << filter.rules;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, Filter& filter) {
    argument.beginStructure();
    argument >> filter.name >> filter.rules;
    argument.endStructure();
    return argument;
}

void registerTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<FilterRule>();
        qDBusRegisterMetaType<QList<FilterRule>>();
        qDBusRegisterMetaType<Filter>();
        qDBusRegisterMetaType<QList<Filter>>();
        return true;
    }();
    (void)registered;
}

// The portal names its request object after the caller and a token of the caller's
// choosing, so the answer can be followed before the call returns.
QString requestPath(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    return QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + u'/' + token;
}

}  // namespace

PortalFileChooser::PortalFileChooser(QDBusConnection bus, QObject* parent) : QObject(parent), m_bus(std::move(bus)) {}

bool PortalFileChooser::available() const {
    if (!m_bus.isConnected() || !m_bus.interface()) return false;
    const QString service = QString::fromLatin1(kService);
    return m_bus.interface()->isServiceRegistered(service).value() ||
           m_bus.interface()->activatableServiceNames().value().contains(service);
}

bool PortalFileChooser::open(const QString& title, const QList<DesktopServices::FileFilter>& filters, QWindow* window) {
    if (!available()) return false;
    registerTypes();
    const QString token = QStringLiteral("lullwick%1").arg(++m_requests);
    follow(requestPath(m_bus, token));

    QList<Filter> portalFilters;
    for (const DesktopServices::FileFilter& filter : filters) {
        Filter shown{filter.name, {}};
        for (const QString& pattern : filter.patterns) shown.rules.append({0, pattern});
        portalFilters.append(shown);
    }
    QVariantMap options{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("modal"), true},
                        {QStringLiteral("multiple"), false}};
    if (!portalFilters.isEmpty()) {
        options.insert(QStringLiteral("filters"), QVariant::fromValue(portalFilters));
        options.insert(QStringLiteral("current_filter"), QVariant::fromValue(portalFilters.front()));
    }
    // On X11 the chooser stays above the window it belongs to.
    QString parent;
    if (window && QGuiApplication::platformName() == QStringLiteral("xcb")) {
        parent = QStringLiteral("x11:") + QString::number(window->winId(), 16);
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kInterface), QStringLiteral("OpenFile"));
    call << parent << title << options;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *finished;
        if (reply.isError()) {
            follow({});
            emit failed();
            return;
        }
        // An older portal names the request its own way.
        if (reply.value().path() != m_requestPath) follow(reply.value().path());
    });
    return true;
}

void PortalFileChooser::follow(const QString& path) {
    if (!m_requestPath.isEmpty()) {
        m_bus.disconnect(QString::fromLatin1(kService), m_requestPath, QString::fromLatin1(kRequest),
                         QStringLiteral("Response"), this, SLOT(onResponse(uint, QVariantMap)));
    }
    m_requestPath = path;
    if (!m_requestPath.isEmpty()) {
        m_bus.connect(QString::fromLatin1(kService), m_requestPath, QString::fromLatin1(kRequest),
                      QStringLiteral("Response"), this, SLOT(onResponse(uint, QVariantMap)));
    }
}

void PortalFileChooser::onResponse(uint response, const QVariantMap& results) {
    follow({});
    // 0: chosen, 1: cancelled by the user, 2: ended some other way.
    if (response == 1) return;
    const QStringList uris = results.value(QStringLiteral("uris")).toStringList();
    if (response != 0) {
        emit failed();
        return;
    }
    if (!uris.isEmpty()) emit chosen(QUrl(uris.front()));
}

}  // namespace lullwick
