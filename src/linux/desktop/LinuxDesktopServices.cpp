/*
 * Opens the desktop's own tools: a system monitor, the settings pages, the file manager and the
 * file chooser. Tools are first resolved to an absolute program path and an argument list, using
 * only the search folders and desktop name held in the Environment, and then started detached. The
 * same lookup answers both whether a tool can be opened and what to start, so the two agree as
 * long as the files on disk don't change. Showing a file goes over the session bus instead, with
 * opening its folder as the fallback, and the reply arrives through the event loop.
 */
#include "linux/desktop/LinuxDesktopServices.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#include <map>
#include <string>
#include <vector>

#include "linux/desktop/PortalFileChooser.h"

#include "linux/DesktopEntry.h"

namespace lullwick {

namespace {

// System monitors, most wanted first: the desktop-entry ids and program names
// of the monitors that GNOME, KDE, Xfce, MATE and LXDE install.
const QStringList kSystemMonitors = {
    QStringLiteral("gnome-system-monitor"), QStringLiteral("org.gnome.SystemMonitor"),
    QStringLiteral("plasma-systemmonitor"), QStringLiteral("ksysguard"),
    QStringLiteral("xfce4-taskmanager"),    QStringLiteral("mate-system-monitor"),
    QStringLiteral("lxtask"),
};

enum class Desktop { gnome, kde, xfce };

// XDG_CURRENT_DESKTOP is a colon-separated list, most specific first ("ubuntu:GNOME").
std::optional<Desktop> desktopFrom(const QString& currentDesktop) {
    // Unknown names are passed over and the first known one wins, whatever its case:
    // "ubuntu:GNOME" skips "ubuntu" and gives gnome. A list with no known name gives none, and
    // then no settings page is offered.
    for (const QString& name : currentDesktop.split(u':', Qt::SkipEmptyParts)) {
        const QString lower = name.trimmed().toLower();
        if (lower == u"gnome") return Desktop::gnome;
        if (lower == u"kde") return Desktop::kde;
        if (lower == u"xfce") return Desktop::xfce;
    }
    return std::nullopt;
}

// Empty parts are dropped, so "/usr/bin::/bin" gives two folders. In PATH an empty part would
// stand for the current folder, which is thus not searched.
QStringList splitPath(const QByteArray& value) {
    return QString::fromLocal8Bit(value).split(u':', Qt::SkipEmptyParts);
}

}  // namespace

LinuxDesktopServices::Environment LinuxDesktopServices::Environment::fromSystem() {
    Environment environment;
    environment.currentDesktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    environment.executableDirs = splitPath(qgetenv("PATH"));
    environment.applicationDirs = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    return environment;
}

LinuxDesktopServices::LinuxDesktopServices(QObject* parent)
    : LinuxDesktopServices(Environment::fromSystem(), parent) {}

// The environment is fixed from here on; later changes to the process's variables aren't noticed.
LinuxDesktopServices::LinuxDesktopServices(Environment environment, QObject* parent)
    : DesktopServices(parent), m_environment(std::move(environment)) {}

// Gives the absolute path of a program, or an empty string. An absolute name is checked where it
// stands, and a bare one is looked up in the environment's folders. An empty folder list returns
// early because Qt would otherwise search the process's own PATH, outside the given environment.
QString LinuxDesktopServices::findExecutable(const QString& name) const {
    if (name.isEmpty()) return {};
    if (QDir::isAbsolutePath(name)) {
        const QFileInfo info(name);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    // A relative path with folders in it is not a program name.
    if (name.contains(u'/') || m_environment.executableDirs.isEmpty()) return {};
    return QStandardPaths::findExecutable(name, m_environment.executableDirs);
}

// No command is made for a program that can't be found, so a caller that gets a command has a path
// that existed at the time of the lookup.
std::optional<LinuxDesktopServices::Command> LinuxDesktopServices::commandFor(const QString& name,
                                                                     const QStringList& arguments) const {
    const QString program = findExecutable(name);
    if (program.isEmpty()) return std::nullopt;
    return Command{program, arguments};
}

// Looks for the entry in the application folders in their order, so a user's own entry can
// override a system one when its folder comes first. An unreadable file is passed over, but from
// the first readable one on, each problem ends the search with no command.
std::optional<LinuxDesktopServices::Command> LinuxDesktopServices::commandFromDesktopEntry(const QString& desktopId) const {
    for (const QString& dir : m_environment.applicationDirs) {
        const QString path = QDir(dir).filePath(desktopId + QStringLiteral(".desktop"));
        const QFileInfo info(path);
        if (!info.isFile() || !info.isReadable()) continue;
        // The first entry found for an id hides the others, whatever it holds.
        const std::map<std::string, std::string> group = desktopentry::readMainGroup(path.toStdString());
        // A missing key reads as an empty string, so an entry without Hidden passes the test below
        // while one without Type or Exec is refused.
        const auto value = [&group](const std::string& key) {
            const auto it = group.find(key);
            return it == group.end() ? std::string() : desktopentry::unescape(it->second);
        };
        const std::string exec = value("Exec");
        if (value("Hidden") == "true" || value("Type") != "Application" || exec.empty()) return std::nullopt;
        const QString tryExec = QString::fromStdString(value("TryExec"));
        // TryExec names a program that must be present for the entry to count; it may be a bare
        // name or an absolute path, as findExecutable takes both.
        if (!tryExec.isEmpty() && findExecutable(tryExec).isEmpty()) return std::nullopt;
        const std::optional<std::vector<std::string>> arguments = desktopentry::execArguments(exec);
        if (!arguments || arguments->empty()) return std::nullopt;
        QStringList rest;
        // The first word is the program and goes through the lookup below, so it is kept out of
        // the argument list. The check above ensures there is a first word to step over.
        for (auto it = arguments->begin() + 1; it != arguments->end(); ++it) {
            rest.append(QString::fromStdString(*it));
        }
        return commandFor(QString::fromStdString(arguments->front()), rest);
    }
    return std::nullopt;
}

std::optional<LinuxDesktopServices::Command> LinuxDesktopServices::systemMonitorCommand() const {
    for (const QString& name : kSystemMonitors) {
        // Both ways are tried for one name before the next name, so the order of the list
        // outweighs how a monitor is found. Where the entry gives no command, a program of the
        // same name may still do.
        if (auto command = commandFromDesktopEntry(name)) return command;
        if (auto command = commandFor(name, {})) return command;
    }
    return std::nullopt;
}

// Maps a pane to the settings program of the running desktop. An unknown desktop, a pane the
// desktop lacks, or a program that isn't installed all end in no command, which callers see as not
// available.
std::optional<LinuxDesktopServices::Command> LinuxDesktopServices::settingsCommand(SettingsPane pane) const {
    const std::optional<Desktop> desktop = desktopFrom(m_environment.currentDesktop);
    if (!desktop) return std::nullopt;

    switch (*desktop) {
    case Desktop::gnome: {
        // Panel names as in GNOME 43; its screen-lock panel also holds the blank-screen delay.
        QString panel;
        switch (pane) {
        case SettingsPane::lockScreen: panel = QStringLiteral("lock"); break;
        case SettingsPane::battery: panel = QStringLiteral("power"); break;
        case SettingsPane::bluetooth: panel = QStringLiteral("bluetooth"); break;
        case SettingsPane::sharing: panel = QStringLiteral("sharing"); break;
        }
        return commandFor(QStringLiteral("gnome-control-center"), {panel});
    }
    case Desktop::kde: {
        QString module;
        switch (pane) {
        case SettingsPane::lockScreen: module = QStringLiteral("kcm_screenlocker"); break;
        case SettingsPane::battery: module = QStringLiteral("kcm_powerdevilprofilesconfig"); break;
        case SettingsPane::bluetooth: module = QStringLiteral("kcm_bluetooth"); break;
        case SettingsPane::sharing: return std::nullopt;  // Plasma has no sharing module
        }
        // The plain program name is preferred and the one with the version is tried only when it
        // is missing; both get the same module name.
        if (auto command = commandFor(QStringLiteral("systemsettings"), {module})) return command;
        return commandFor(QStringLiteral("systemsettings5"), {module});  // Plasma 5 before 5.27
    }
    case Desktop::xfce:
        switch (pane) {
        case SettingsPane::lockScreen:  // the display's blank and sleep timers live here
        // The lock screen case falls through to this one on purpose, as both panes lead to the
        // same program.
        case SettingsPane::battery: return commandFor(QStringLiteral("xfce4-power-manager-settings"), {});
        case SettingsPane::bluetooth: return commandFor(QStringLiteral("blueman-manager"), {});
        case SettingsPane::sharing: return std::nullopt;
        }
        break;
    }
    return std::nullopt;
}

bool LinuxDesktopServices::canOpenSystemMonitor() const { return systemMonitorCommand().has_value(); }

void LinuxDesktopServices::openSystemMonitor() {
    // Looks the command up again instead of relying on an earlier canOpenSystemMonitor, so a
    // monitor removed in between leads to no action rather than a failed start.
    if (const auto command = systemMonitorCommand()) launch(command->program, command->arguments);
}

bool LinuxDesktopServices::canOpenSettings(SettingsPane pane) const { return settingsCommand(pane).has_value(); }

void LinuxDesktopServices::openSettings(SettingsPane pane) {
    if (const auto command = settingsCommand(pane)) launch(command->program, command->arguments);
}

// Asks the file manager to show the file and opens its folder if that doesn't work. It returns
// before the outcome is known, except when there is no session bus and the fallback runs at once.
void LinuxDesktopServices::revealFile(const QString& path) {
    if (path.isEmpty()) return;
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    // The guarded pointer turns null when the object is destroyed, so the callback can tell
    // whether it may still use it. The folder is copied into the callback because the path given
    // here may be gone by then.
    QPointer<LinuxDesktopServices> self(this);
    askFileManagerToShow(QUrl::fromLocalFile(info.absoluteFilePath()), [self, folder](bool shown) {
        if (shown || !self) return;
        // Checked only now, when the fallback is needed; a folder that no longer exists is not
        // opened.
        if (QFileInfo(folder).isDir()) self->openWithDesktop(QUrl::fromLocalFile(folder));
    });
}

void LinuxDesktopServices::launch(const QString& program, const QStringList& arguments) {
    // The program runs independently of this process and outlives it. The arguments are passed as
    // a list with no shell between, so spaces or quotes in them need no escaping.
    QProcess::startDetached(program, arguments);
}

void LinuxDesktopServices::openWithDesktop(const QUrl& url) {
    // QDesktopServices needs the GUI platform; without it there is nothing to open with.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return;
    QDesktopServices::openUrl(url);
}

// Calls done with false at once when there is no session bus, otherwise later from the event loop.
// If this object is destroyed first, done is not called at all.
void LinuxDesktopServices::askFileManagerToShow(const QUrl& fileURL, std::function<void(bool shown)> done) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        done(false);
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a startup id, which is left empty. Full encoding makes a
    // valid URI of any path: a space becomes %20.
    message << QStringList{fileURL.toString(QUrl::FullyEncoded)} << QString();
    // Long enough for a file manager started on demand, and never waited for on this thread.
    constexpr int timeoutMs = 5000;
    // This object is the watcher's parent, so a call still pending at destruction doesn't leak it.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                // The watcher is deleted later because this runs inside its own signal, where
                // deleting it directly would pull it from under the caller.
                finished->deleteLater();
                // An error covers both a refusal, such as no file manager offering this service,
                // and the timeout, so either leads to the fallback.
                done(!finished->isError());
            });
}

DesktopServices* newSystemDesktopServices(QObject* parent) { return new LinuxDesktopServices(parent); }

bool LinuxDesktopServices::chooseFileToOpen(const QString& title, const QList<FileFilter>& filters, QWindow* window) {
    // The chooser is made at the first use and kept. Its signals are connected only here, since
    // connecting them on each call would pass on every choice several times. This object is its
    // parent and deletes it.
    if (!m_chooser) {
        m_chooser = new PortalFileChooser(QDBusConnection::sessionBus(), this);
        connect(m_chooser, &PortalFileChooser::chosen, this, &DesktopServices::fileChosen);
        connect(m_chooser, &PortalFileChooser::failed, this, &DesktopServices::fileChooserFailed);
    }
    return m_chooser->open(title, filters, window);
}

}  // namespace lullwick
