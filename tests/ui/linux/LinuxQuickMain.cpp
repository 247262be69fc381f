// Qt Quick tests of the screens reading a Linux laptop live: the real systemd-logind and
// gnome-session on private buses, the real Linux sources, the real window offscreen.
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QTemporaryDir>
#include <QtQml/qqml.h>
#include <QtQuickTest/quicktest.h>

#include <memory>

#include "LaptopDesktop.h"
#include "support/LinuxBusFixture.h"
#include "ui/Window.h"
#include "ui/preview/Scripted.h"

Q_IMPORT_QML_PLUGIN(LullwickPlugin)

namespace {

class LinuxDesktop : public QObject {
    Q_OBJECT
public:
    // Why the laptop's real services cannot run here (a test then skips); empty when
    // they run. The desktop is started once per run.
    Q_INVOKABLE QString unavailable() {
        if (!m_desktop) m_desktop = std::make_unique<lullwick::testing::LaptopDesktop>();
        return QString::fromStdString(m_desktop->unavailable().value_or(""));
    }
    // The pid holding the laptop's logind lock taken for `who`.
    Q_INVOKABLE int holder(const QString& who) const { return m_desktop ? m_desktop->holder(who.toStdString()) : -1; }
    // A window content over the laptop.
    Q_INVOKABLE QObject* make() {
        if (!m_desktop) m_desktop = std::make_unique<lullwick::testing::LaptopDesktop>();
        return new lullwick::preview::Scenario(m_desktop->options(), this);
    }
    // A window content in a session with no bus at all (a container, an SSH login): both
    // bus addresses point nowhere until restoreBuses().
    Q_INVOKABLE QObject* makeWithoutBuses() {
        if (!m_desktop) m_desktop = std::make_unique<lullwick::testing::LaptopDesktop>();
        m_savedSystem = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
        m_savedSession = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        const QByteArray nowhere = "unix:path=" + m_nowhere.filePath(QStringLiteral("no-bus")).toLocal8Bit();
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", nowhere);
        qputenv("DBUS_SESSION_BUS_ADDRESS", nowhere);
        return new lullwick::preview::Scenario(m_desktop->options(), this);
    }
    Q_INVOKABLE void restoreBuses() {
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_savedSystem);
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_savedSession);
    }
    void disposeAll() {
        qDeleteAll(findChildren<lullwick::preview::Scenario*>(Qt::FindDirectChildrenOnly));
        m_desktop.reset();
    }

private:
    std::unique_ptr<lullwick::testing::LaptopDesktop> m_desktop;
    QTemporaryDir m_nowhere;
    QByteArray m_savedSystem;
    QByteArray m_savedSession;
};

class Setup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable() {
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        lullwick::ui::configureApplication(*qobject_cast<QGuiApplication*>(QCoreApplication::instance()));
    }
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QStringLiteral("qrc:/"));
        static const bool registered =
            qmlRegisterSingletonInstance("LullwickLinuxTest", 1, 0, "LinuxDesktop", &m_desktop) >= 0;
        Q_UNUSED(registered);
    }
    void cleanupTestCase() { m_desktop.disposeAll(); }

private:
    QTemporaryDir m_runtime;
    LinuxDesktop m_desktop;
};

}  // namespace

QUICK_TEST_MAIN_WITH_SETUP(linuxscreens, Setup)

#include "LinuxQuickMain.moc"
