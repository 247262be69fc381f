/*
 * Turns requests phrased in macOS terms (the path of one application, a settings-pane URL) and
 * requests for plain URLs or files into what the current Linux desktop offers. The two lookup
 * chains, for a system monitor and for a settings pane, end in a Command with a resolved program
 * and its arguments, which is then started detached. They draw on an Environment captured at
 * construction, while desktop entries are read afresh on each lookup. Revealing a file goes over
 * D-Bus instead and falls back to opening the folder. A request with no counterpart does nothing
 * and reports nothing.
 */
#include "desktop/DesktopServices.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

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

// Compared with a lower-cased scheme in openURL, so it has to stay lower-case itself.
const QString kSettingsScheme = QStringLiteral("x-apple.systempreferences");

// settingsCommand switches over these once per desktop, with no default. A new value needs a case
// in each switch, or GNOME and KDE would be handed an empty panel name.
enum class SettingsPane { lockScreen, battery, bluetooth, sharing };

// Takes the path part of a settings URL and matches it exactly, case included:
// "x-apple.systempreferences:com.apple.BluetoothSettings" has the path
// "com.apple.BluetoothSettings". An unlisted pane is absent, and openURL then starts nothing.
std::optional<SettingsPane> paneFor(const QString& pane) {
    if (pane == u"com.apple.Lock-Screen-Settings.extension") return SettingsPane::lockScreen;
    if (pane == u"com.apple.Battery-Settings.extension") return SettingsPane::battery;
    if (pane == u"com.apple.BluetoothSettings") return SettingsPane::bluetooth;
    if (pane == u"com.apple.Sharing-Settings.extension") return SettingsPane::sharing;
    return std::nullopt;
}

enum class Desktop { gnome, kde, xfce };

// XDG_CURRENT_DESKTOP is a colon-separated list, most specific first ("ubuntu:GNOME").
std::optional<Desktop> desktopFrom(const QString& currentDesktop) {
    // The first name known here wins: for "ubuntu:GNOME", "ubuntu" matches nothing and "gnome"
    // decides.
    for (const QString& name : currentDesktop.split(u':', Qt::SkipEmptyParts)) {
        const QString lower = name.trimmed().toLower();
        if (lower == u"gnome") return Desktop::gnome;
        if (lower == u"kde") return Desktop::kde;
        if (lower == u"xfce") return Desktop::xfce;
    }
    return std::nullopt;
}

// The general escapes of a desktop-entry string value.
QString unescapeValue(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A backslash that ends the value has nothing to escape and stays as it is.
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        // Consuming the escaped character keeps it from starting another escape: two backslashes
        // and an "n" give one backslash and an "n", not a line feed.
        const QChar next = value[++i];
        switch (next.unicode()) {
        case 's': out += u' '; break;
        case 'n': out += u'\n'; break;
        case 't': out += u'\t'; break;
        case 'r': out += u'\r'; break;
        case '\\': out += u'\\'; break;
        default:  // left for the quoting rules of Exec
            out += c;
            out += next;
            break;
        }
    }
    return out;
}

// Splits an Exec value into arguments and drops its field codes (%f, %U, …): we
// pass no files. Absent when the quoting is broken.
std::optional<QStringList> splitExec(const QString& exec) {
    // Works in two passes: quoting first, into raw tokens, then field codes within each token.
    QStringList raw;
    QString current;
    bool inQuotes = false;
    // Tells an empty quoted argument from no argument: "" sets it without adding a character and
    // so yields an empty token, while a run of blanks yields none.
    bool hasToken = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (inQuotes) {
            // A backslash escapes just these four characters, and only inside quotes; before
            // another character it is kept literally.
            if (c == u'\\' && i + 1 < exec.size() && QStringLiteral("\"`$\\").contains(exec[i + 1])) {
                current += exec[++i];
            } else if (c == u'"') {
                inQuotes = false;
            } else {
                current += c;
            }
        } else if (c == u' ' || c == u'\t') {
            if (hasToken) raw.append(current);
            current.clear();
            hasToken = false;
        } else if (c == u'"') {
            inQuotes = true;
            hasToken = true;
        } else {
            current += c;
            hasToken = true;
        }
    }
    if (inQuotes) return std::nullopt;
    if (hasToken) raw.append(current);

    QStringList arguments;
    for (const QString& token : raw) {
        // Dropped whole, so that "%U" leaves no empty argument behind. "%%" is excepted because it
        // stands for a percent sign.
        if (token.size() == 2 && token[0] == u'%' && token[1] != u'%') continue;  // a lone field code
        QString cleaned;
        // Codes embedded in a longer token go too, leaving the rest: "--file=%f" becomes
        // "--file=", "100%%" becomes "100%", and a single "%" at the end disappears.
        for (qsizetype i = 0; i < token.size(); ++i) {
            if (token[i] != u'%') {
                cleaned += token[i];
            } else if (i + 1 < token.size()) {
                if (token[i + 1] == u'%') cleaned += u'%';
                ++i;
            }
        }
        arguments.append(cleaned);
    }
    return arguments;
}

// Empty entries are dropped; in PATH they would traditionally mean the current directory, which is
// therefore not searched on their account.
QStringList splitPath(const QByteArray& value) {
    return QString::fromLocal8Bit(value).split(u':', Qt::SkipEmptyParts);
}

}  // namespace

// Read once, so later changes to the variables go unseen. Qt lists the application directories by
// priority, the user's own first, and commandFromDesktopEntry relies on that order.
DesktopServices::Environment DesktopServices::Environment::fromSystem() {
    Environment environment;
    environment.currentDesktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    environment.executableDirs = splitPath(qgetenv("PATH"));
    environment.applicationDirs = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    return environment;
}

DesktopServices::DesktopServices(QObject* parent) : DesktopServices(Environment::fromSystem(), parent) {}

DesktopServices::DesktopServices(Environment environment, QObject* parent)
    : QObject(parent), m_environment(std::move(environment)) {}

QString DesktopServices::findExecutable(const QString& name) const {
    if (name.isEmpty()) return {};
    if (QDir::isAbsolutePath(name)) {
        const QFileInfo info(name);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    // A relative path with folders in it is not a program name.
    if (name.contains(u'/') || m_environment.executableDirs.isEmpty()) return {};
    // Given an empty list, Qt would search the process's own PATH; the check above prevents that,
    // so a bare name is found only in the directories of m_environment.
    return QStandardPaths::findExecutable(name, m_environment.executableDirs);
}

std::optional<DesktopServices::Command> DesktopServices::commandFor(const QString& name,
                                                                     const QStringList& arguments) const {
    const QString program = findExecutable(name);
    if (program.isEmpty()) return std::nullopt;
    return Command{program, arguments};
}

// Takes the id without its ".desktop" suffix. For "Exec=gnome-system-monitor %U" the field code
// goes, and the program is returned with no arguments if it can be found.
std::optional<DesktopServices::Command> DesktopServices::commandFromDesktopEntry(const QString& desktopId) const {
    for (const QString& dir : m_environment.applicationDirs) {
        QFile file(QDir(dir).filePath(desktopId + QStringLiteral(".desktop")));
        // Only an entry that cannot be opened lets the search go on to the next directory.
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) continue;
        // The first entry found for an id hides the others, whatever it holds.
        QTextStream stream(&file);
        bool inMainGroup = false;
        QString type, exec, tryExec;
        bool hidden = false;
        while (!stream.atEnd()) {
            const QString line = stream.readLine().trimmed();
            if (line.isEmpty() || line.startsWith(u'#')) continue;
            if (line.startsWith(u'[')) {
                // Other groups, such as those of desktop actions, can have an Exec of their own,
                // which must not replace the main one.
                inMainGroup = line == u"[Desktop Entry]";
                continue;
            }
            if (!inMainGroup) continue;
            // The first "=" separates, so a value may contain more of them, as in "env A=1
            // program".
            const qsizetype equals = line.indexOf(u'=');
            if (equals < 0) continue;
            const QString key = line.left(equals).trimmed();
            // Unescaping comes before splitExec because an Exec value carries two layers: four
            // backslashes in a quoted argument become two here and one there.
            const QString value = unescapeValue(line.mid(equals + 1).trimmed());
            if (key == u"Type") type = value;
            else if (key == u"Exec") exec = value;
            else if (key == u"TryExec") tryExec = value;
            else if (key == u"Hidden") hidden = value == u"true";
        }
        // Returning instead of trying the next directory lets a user's entry with Hidden=true mask
        // a system-wide one of the same id.
        if (hidden || type != u"Application" || exec.isEmpty()) return std::nullopt;
        // TryExec only tests that a program is installed; what gets started still comes from Exec.
        if (!tryExec.isEmpty() && findExecutable(tryExec).isEmpty()) return std::nullopt;
        const std::optional<QStringList> arguments = splitExec(exec);
        if (!arguments || arguments->isEmpty()) return std::nullopt;
        return commandFor(arguments->first(), arguments->mid(1));
    }
    return std::nullopt;
}

// Both ways of finding a monitor are tried before the next name, so an earlier name found only as
// a program still beats a later one that has a desktop entry.
std::optional<DesktopServices::Command> DesktopServices::systemMonitorCommand() const {
    for (const QString& name : kSystemMonitors) {
        if (auto command = commandFromDesktopEntry(name)) return command;
        if (auto command = commandFor(name, {})) return command;
    }
    return std::nullopt;
}

std::optional<DesktopServices::Command> DesktopServices::settingsCommand(const QString& paneName) const {
    const std::optional<SettingsPane> pane = paneFor(paneName);
    const std::optional<Desktop> desktop = desktopFrom(m_environment.currentDesktop);
    if (!pane || !desktop) return std::nullopt;

    switch (*desktop) {
    case Desktop::gnome: {
        // Panel names as in GNOME 43; its screen-lock panel also holds the blank-screen delay.
        QString panel;
        switch (*pane) {
        case SettingsPane::lockScreen: panel = QStringLiteral("lock"); break;
        case SettingsPane::battery: panel = QStringLiteral("power"); break;
        case SettingsPane::bluetooth: panel = QStringLiteral("bluetooth"); break;
        case SettingsPane::sharing: panel = QStringLiteral("sharing"); break;
        }
        return commandFor(QStringLiteral("gnome-control-center"), {panel});
    }
    case Desktop::kde: {
        QString module;
        switch (*pane) {
        case SettingsPane::lockScreen: module = QStringLiteral("kcm_screenlocker"); break;
        case SettingsPane::battery: module = QStringLiteral("kcm_powerdevilprofilesconfig"); break;
        case SettingsPane::bluetooth: module = QStringLiteral("kcm_bluetooth"); break;
        case SettingsPane::sharing: return std::nullopt;  // Plasma has no sharing module
        }
        // The newer program name goes first; the older one is tried only when it is not installed.
        if (auto command = commandFor(QStringLiteral("systemsettings"), {module})) return command;
        return commandFor(QStringLiteral("systemsettings5"), {module});  // Plasma 5 before 5.27
    }
    case Desktop::xfce:
        switch (*pane) {
        case SettingsPane::lockScreen:  // the display's blank and sleep timers live here
        case SettingsPane::battery: return commandFor(QStringLiteral("xfce4-power-manager-settings"), {});
        case SettingsPane::bluetooth: return commandFor(QStringLiteral("blueman-manager"), {});
        case SettingsPane::sharing: return std::nullopt;
        }
        // Each pane above returns, so only a value without a case gets here, and it finds no
        // command.
        break;
    }
    return std::nullopt;
}

void DesktopServices::openApplication(const QString& path) {
    // Cleaning the path lets a trailing or doubled slash still match. Any other application is
    // ignored.
    if (QDir::cleanPath(path) != QLatin1String(activityMonitorPath)) return;
    if (const auto command = systemMonitorCommand()) launch(command->program, command->arguments);
}

void DesktopServices::openURL(const QString& urlText) {
    // Strict mode rejects malformed text, where Qt's default would try to repair it.
    const QUrl url(urlText, QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty() || url.scheme().isEmpty()) return;
    const QString scheme = url.scheme().toLower();
    if (scheme == kSettingsScheme) {
        if (const auto command = settingsCommand(url.path())) launch(command->program, command->arguments);
        // Returns even when no command was found, so a settings URL is never passed to the
        // desktop's URL handler.
        return;
    }
    if (scheme == u"http" || scheme == u"https" || scheme == u"file") openWithDesktop(url);
}

void DesktopServices::revealFile(const QString& path) {
    if (path.isEmpty()) return;
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    // The callback may run at once, when there is no session bus, or seconds later; the guarded
    // pointer lets it stop if this object is gone by then.
    QPointer<DesktopServices> self(this);
    askFileManagerToShow(QUrl::fromLocalFile(info.absoluteFilePath()), [self, folder](bool shown) {
        if (shown || !self) return;
        // The fallback shows the folder without selecting the file, and does nothing if the folder
        // does not exist at that moment.
        if (QFileInfo(folder).isDir()) self->openWithDesktop(QUrl::fromLocalFile(folder));
    });
}

void DesktopServices::launch(const QString& program, const QStringList& arguments) {
    QProcess::startDetached(program, arguments);
}

void DesktopServices::openWithDesktop(const QUrl& url) {
    // QDesktopServices needs the GUI platform; without it there is nothing to open with.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return;
    QDesktopServices::openUrl(url);
}

// Calls `done` before returning when the bus is not connected, otherwise later from the event
// loop. If this object is destroyed first, `done` is not called at all.
void DesktopServices::askFileManagerToShow(const QUrl& fileURL, std::function<void(bool shown)> done) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        done(false);
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs, hence the full encoding (a space travels as %20), and a
    // startup id, left empty here.
    message << QStringList{fileURL.toString(QUrl::FullyEncoded)} << QString();
    // Long enough for a file manager started on demand, and never waited for on this thread.
    constexpr int timeoutMs = 5000;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                // Deferred, because the watcher is still emitting the signal that runs this
                // handler.
                finished->deleteLater();
                // A timeout or a missing file manager also arrives as an error, so both lead to
                // the caller's fallback.
                done(!finished->isError());
            });
}

}  // namespace lullwick
