#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The real desktop services, each started by the test on the private buses the
// environment names (a LinuxBusFixture's), and the real client tools that take locks
// from them; every process started is stopped by pid when its owner ends.
//
// The real gnome-session (Debian's gnome-session-bin), started headless on the session
// bus the environment names (a LinuxBusFixture's), with a session that needs no other
// component; inhibitors are taken with the real gnome-session-inhibit, each held by a
// child that lives until released. Everything it started is stopped by pid when it ends.
//
//   LinuxBusFixture buses({.logind = false, .gnome = false, .kde = LinuxBusFixture::Kde::none});
//   RealGnomeSession gnome;            // check gnome.unavailable() first
//   gnome.hold("org.example.Backup", "Copying 40 GB to the NAS", "idle:suspend");
namespace lullwick::testsupport {

// A folder of a fixture's own under /tmp (socket paths must stay short), removed with it.
class ScratchFolder {
public:
    explicit ScratchFolder(const char* name);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    // Empty when it could not be made.
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// Whether / is a mount point of this mount namespace, as a mount namespace of one's own
// needs (`unshare --propagation private`): in a chroot into a plain folder it is not.
bool rootIsAMountPoint();
inline constexpr std::string_view kRootIsNoMountPoint =
    "the real services run in a mount namespace of their own, which needs / to be a mount point; "
    "here it is not (a chroot into a plain folder?)";

class RealGnomeSession {
public:
    RealGnomeSession();
    ~RealGnomeSession();
    RealGnomeSession(const RealGnomeSession&) = delete;
    RealGnomeSession& operator=(const RealGnomeSession&) = delete;

    // Why the session could not be started here (not installed, did not come up); absent
    // when it runs.
    const std::optional<std::string>& unavailable() const { return m_unavailable; }

    // Takes an inhibitor as `gnome-session-inhibit --inhibit WHAT --reason … --app-id …`
    // does, and returns once gnome-session lists it; false if it never does.
    bool hold(const std::string& appId, const std::string& reason, const std::string& what);
    // Ends the holder of the inhibitor taken with `appId`, and waits until it is gone.
    bool release(const std::string& appId);
    // Many at once, as a burst: every holder started before any is waited for.
    bool holdAll(const std::vector<std::string>& appIds, const std::string& reason, const std::string& what);
    // What `gnome-session-inhibit -l` prints now.
    std::string list() const;
    // Ends gnome-session (its holders first) and starts a new one, with an empty list.
    void restart();
    // Stops gnome-session where it is (SIGSTOP), as a session manager that hangs: calls to
    // it get no answer and its locks stay held; then lets it go on.
    void freeze();
    void thaw();

private:
    void start();
    void startHolder(const std::string& appId, const std::string& reason, const std::string& what);
    struct Holder {
        std::string appId;
        pid_t pid = -1;
    };
    std::vector<std::pair<std::string, std::string>> environment() const;
    bool waitForList(bool (*done)(const std::string& list, const std::string& appId), const std::string& appId) const;

    ScratchFolder m_directory{"gnome"};
    pid_t m_session = -1;
    std::vector<Holder> m_holders;
    std::optional<std::string> m_unavailable;
};

// What runs in RealLogind's namespace besides it.
struct BesideLogind {
    // The real systemd-journald, with a journal of the namespace's own (fresh tmpfs on
    // /run/log and /var/log/journal, the machine's kernel log kept out); logind logs to it.
    bool journald = false;
    // /sys/power/state saying the system can suspend, so that logind goes through a
    // suspend (with a StandInServiceManager on the bus nothing really sleeps).
    bool canSleep = false;
};

// The real systemd-logind on the system bus, in a mount namespace of its own with a fresh
// /run/systemd (where it keeps its state), so the machine's is left alone and tests can
// run side by side, and with settings of its own: the machine's logind.conf and drop-ins
// are hidden from it, so it runs with logind's defaults everywhere. Needs root, as logind
// does, and / to be a mount point (not so in a chroot into a plain folder). Locks are
// taken with the real systemd-inhibit, each held by a child until released.
//
//   RealLogind logind;                 // check logind.unavailable() first
//   logind.hold("sleep:idle", "Photo backup", "Copying 40 GB to the NAS", "block");
class RealLogind {
public:
    // A login session logind finds when it starts, on seat0, as the files a login leaves
    // in /run/systemd (its FIFO held open for as long as logind runs).
    struct Session {
        std::string id;
        unsigned uid = 0;
        bool active = true;
        // "x11" or "wayland" for a graphical session, whose idle hint can be set.
        std::string type = "tty";
    };

    // With `allowLocks`, polkitd runs beside logind with a rule that lets any user take a
    // lock, so that users other than root can (logind asks polkit first); with
    // `allowLocksAndInstalls` it also lets PackageKit install for them.
    enum class Polkit { none, allowLocks, allowLocksAndInstalls };

    using Beside = BesideLogind;

    explicit RealLogind(std::vector<Session> sessions = {}, Polkit polkit = Polkit::none, Beside beside = {});
    ~RealLogind();
    RealLogind(const RealLogind&) = delete;
    RealLogind& operator=(const RealLogind&) = delete;

    const std::optional<std::string>& unavailable() const { return m_unavailable; }
    // logind's pid: its /proc/PID/ns/mnt is the namespace to join.
    pid_t pid() const { return m_logind; }
    // Ends journald, or starts it again; true once it has gone, or takes entries again.
    bool stopJournald();
    bool startJournald();
    // Asks logind to suspend, as root; busctl's words when it refuses, else empty.
    std::string suspend();
    // Sets a session's idle hint, as its owner would.
    std::string setIdleHint(const std::string& sessionId, bool idle);

    // A lock as `systemd-inhibit --what … --who … --why … --mode …` takes it; returns its
    // holder's pid once logind lists it, or -1 if it never does.
    pid_t hold(const std::string& what, const std::string& who, const std::string& why, const std::string& mode);
    // The same, taken by the user `uid` (one the system knows, such as nobody): needs
    // Polkit::allowLocks.
    pid_t holdAs(unsigned uid, const std::string& what, const std::string& who, const std::string& why,
                 const std::string& mode);
    bool release(const std::string& who);
    // Stops logind where it is (SIGSTOP), as a service that hangs; then lets it go on.
    void freeze();
    void thaw();
    // What `systemd-inhibit --list` prints now (with `--no-legend` when asked).
    std::string list(bool legend = true) const;
    // What the last holder that never showed up printed, and the list then.
    const std::string& lastFailure() const { return m_lastFailure; }
    // What a child started by runInside has written to its log so far.
    std::string logOf(const std::string& logName) const;
    // logind's root and its folder of lock files and references, as seen from outside its
    // namespace.
    std::filesystem::path root() const;
    std::filesystem::path inhibitDir() const;
    // Runs `command` inside logind's mount namespace (where its /run/systemd is), as a
    // child held until the fixture ends or it ends by itself; its pid.
    pid_t runInside(const std::vector<std::string>& command, const std::string& logName,
                    const std::vector<std::pair<std::string, std::string>>& environment = {});

private:
    struct Holder {
        std::string who;
        pid_t pid = -1;
    };
    bool waitForList(bool wanted, const std::string& who) const;
    // systemd-inhibit after `command` (empty, or what runs it as another user).
    pid_t holdRunning(std::vector<std::string> command, const std::string& what, const std::string& who,
                      const std::string& why, const std::string& mode);

    ScratchFolder m_directory{"logind"};
    pid_t m_logind = -1;
    pid_t m_journald = -1;  // started again by the fixture; the first is logind's child
    std::vector<Holder> m_holders;
    std::vector<pid_t> m_inside;
    std::string m_lastFailure;
    std::optional<std::string> m_unavailable;
};

// The real KDE PowerDevil (Plasma 5.27) on the session bus, with what it needs: an X
// server of its own (Xvfb; it does not run on the offscreen platform), and upowerd on the
// system bus beside a RealLogind. Inhibitions are added by a child that stays connected
// while it holds them, as an application does; PowerDevil lists one about 5 s after.
//
//   RealLogind logind;  RealPowerDevil kde;     // check both unavailable() first
//   kde.hold("Photo backup", "Copying 40 GB to the NAS");
//
// Started inside a login session of RealLogind's, PowerDevil takes the power keys and the
// lid from logind as it does on a Plasma desktop. logind tells a process's session by its
// cgroup, so PowerDevil runs in the session's scope (user.slice/user-UID.slice/
// session-ID.scope of the unified cgroup tree, made for the test and removed after it).
class RealPowerDevil {
public:
    struct InSession {
        std::string id;
        unsigned uid = 0;
    };
    explicit RealPowerDevil(std::optional<InSession> session = std::nullopt);
    ~RealPowerDevil();
    RealPowerDevil(const RealPowerDevil&) = delete;
    RealPowerDevil& operator=(const RealPowerDevil&) = delete;

    const std::optional<std::string>& unavailable() const { return m_unavailable; }

    // AddInhibition(policy, app, reason) (1 block suspend, 4 screen), held until the
    // fixture ends; true once PowerDevil lists it.
    bool hold(const std::string& app, const std::string& reason, unsigned policy = 1);

private:
    ScratchFolder m_directory{"kde"};
    // The cgroups made for the session, innermost first, to remove after.
    std::vector<std::string> m_cgroups;
    pid_t m_xvfb = -1;
    pid_t m_upower = -1;
    pid_t m_powerDevil = -1;
    std::vector<pid_t> m_holders;
    std::string m_display;
    std::optional<std::string> m_unavailable;
};

// A stand-in systemd service manager (python3-dbusmock as org.freedesktop.systemd1) on the
// system bus, for the real logind: it accepts StartUnit and says when, and sends
// JobRemoved when told, so that logind goes through a whole suspend with nothing really
// suspended. Beside it, a listener writes down each PrepareForSleep logind sends.
// Start it before the RealLogind, which asks for the service manager when it starts.
class StandInServiceManager {
public:
    StandInServiceManager();
    ~StandInServiceManager();
    StandInServiceManager(const StandInServiceManager&) = delete;
    StandInServiceManager& operator=(const StandInServiceManager&) = delete;

    const std::optional<std::string>& unavailable() const { return m_unavailable; }
    // The units started so far, each with the time it was asked for (seconds since the epoch).
    std::vector<std::pair<double, std::string>> startedUnits() const;
    // Each PrepareForSleep so far: its time, and true before sleep, false after.
    std::vector<std::pair<double, bool>> prepareForSleep() const;
    // The job of the last StartUnit is done: logind then says the system woke.
    bool finishJob();

private:
    ScratchFolder m_directory{"systemd"};
    pid_t m_manager = -1;
    pid_t m_listener = -1;
    std::optional<std::string> m_unavailable;
};

// The real dunst (Debian's package dunst) as the notification daemon on the session bus,
// on an X server of its own (Xvfb): it writes down each notification it receives, and
// invokes a notification's action as a click would (dunstctl).
class RealNotificationDaemon {
public:
    RealNotificationDaemon();
    ~RealNotificationDaemon();
    RealNotificationDaemon(const RealNotificationDaemon&) = delete;
    RealNotificationDaemon& operator=(const RealNotificationDaemon&) = delete;

    const std::optional<std::string>& unavailable() const { return m_unavailable; }
    struct Received {
        std::string app;
        std::string summary;
        std::string body;
    };
    std::vector<Received> received() const;
    // The default action of the notification shown on top; true when dunstctl did it.
    bool invokeAction();

private:
    ScratchFolder m_directory{"dunst"};
    pid_t m_xvfb = -1;
    pid_t m_dunst = -1;
    std::optional<std::string> m_unavailable;
};

// An X server of its own (Xvfb) with one window on it, xev's "Event Tester", for what
// acts on a window as a desktop program's would; commands run with its DISPLAY, each
// held until the fixture ends.
class RealXWindow {
public:
    RealXWindow();
    ~RealXWindow();
    RealXWindow(const RealXWindow&) = delete;
    RealXWindow& operator=(const RealXWindow&) = delete;

    const std::optional<std::string>& unavailable() const { return m_unavailable; }
    const std::string& windowId() const { return m_window; }  // "0x200001"
    // Runs `argv` with DISPLAY set to this server and the environment added; its output
    // goes to `logName`.
    void run(const std::vector<std::string>& argv, const std::string& logName,
             const std::vector<std::pair<std::string, std::string>>& environment = {});

private:
    ScratchFolder m_directory{"xwindow"};
    pid_t m_xvfb = -1;
    std::string m_display;
    std::string m_window;
    std::vector<pid_t> m_children;
    std::optional<std::string> m_unavailable;
};

// The current namespace left for the mount namespace of `pid` (logind's, with its
// journal) while this lives, and taken back after. Needs root and a process that runs
// no other thread yet.
class InMountNamespace {
public:
    explicit InMountNamespace(pid_t pid);
    ~InMountNamespace();
    InMountNamespace(const InMountNamespace&) = delete;
    InMountNamespace& operator=(const InMountNamespace&) = delete;
    // Why it could not join; absent once in.
    const std::optional<std::string>& failure() const { return m_failure; }

private:
    int m_home = -1;
    std::optional<std::string> m_failure;
};

// An entry of the journal, its fields as written (a field given twice has two values).
struct JournalEntry {
    std::map<std::string, std::vector<std::string>> fields;
    // The first value of a field, or empty.
    std::string operator[](const std::string& name) const;
    bool has(const std::string& name) const { return fields.count(name) > 0; }
};
// The entries of the journal of this namespace with SYSLOG_IDENTIFIER `identifier`, oldest first.
std::vector<JournalEntry> journalEntries(const std::string& identifier);
// Writes an entry to this namespace's journal as another program would.
int writeJournal(const std::vector<std::string>& fields);

}  // namespace lullwick::testsupport
