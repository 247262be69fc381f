#include "RealServices.h"

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <utility>

#define SD_JOURNAL_SUPPRESS_LOCATION
#include <systemd/sd-journal.h>
#include <sys/uio.h>

#include "base/Text.h"

namespace lullwick::testsupport {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSessionBinary = "/usr/libexec/gnome-session-binary";
constexpr const char* kInhibit = "/usr/bin/gnome-session-inhibit";
constexpr const char* kUnshare = "/usr/bin/unshare";

// Each child leads a process group of its own, so that what it started (the command an
// inhibit tool holds its lock for) ends with it.
void stop(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(-pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // A leader the test reaped itself (one that forked away and ended) is no child to
    // wait for; the rest of its group has had its signal.
    for (pid_t r; (r = ::waitpid(pid, nullptr, WNOHANG)) != pid && !(r < 0 && errno == ECHILD);) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid = -1;
}

std::string fileText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A child with the given environment added, its output (both streams) to `output`. A
// test that dies takes its children with it.
pid_t spawn(const std::vector<std::string>& argv, const fs::path& output,
            const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(127);
        ::setpgid(0, 0);
        for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
        const int in = ::open("/dev/null", O_RDONLY);
        ::dup2(in, 0);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    if (out >= 0) ::close(out);
    return pid;
}

// Runs a client tool to its end and gives what it printed.
std::string output(const std::vector<std::string>& argv, const fs::path& file,
                   const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    const pid_t pid = spawn(argv, file, environment);
    ::waitpid(pid, nullptr, 0);
    return fileText(file);
}

// Polls `check` for up to ten seconds.
template <typename Check>
bool waitUntil(Check check) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (check()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool lists(const std::string& list, const std::string& appId) { return list.find(appId + ": ") != std::string::npos; }
bool listsNot(const std::string& list, const std::string& appId) { return !lists(list, appId); }
bool answers(const std::string& list, const std::string&) { return !list.empty(); }

}  // namespace

ScratchFolder::ScratchFolder(const char* name) {
    std::string pattern = std::string("/tmp/lullwick-") + name + "-XXXXXX";
    if (::mkdtemp(pattern.data())) m_path = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    if (!m_path.empty()) fs::remove_all(m_path, ignored);
}

RealGnomeSession::RealGnomeSession() {
    if (::access(kSessionBinary, X_OK) != 0 || ::access(kInhibit, X_OK) != 0) {
        m_unavailable = "gnome-session is not installed (Debian package gnome-session-bin)";
        return;
    }
    if (m_directory.path().empty()) {
        m_unavailable = "cannot make a folder for gnome-session";
        return;
    }
    fs::create_directories(m_directory / "config/gnome-session/sessions");
    fs::create_directories(m_directory / "runtime");
    fs::permissions(m_directory / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    // A session with no required components: gnome-session alone, with its inhibitor list.
    std::ofstream(m_directory / "config/gnome-session/sessions/bare.session")
        << "[GNOME Session]\nName=Bare\nRequiredComponents=\n";
    start();
}

void RealGnomeSession::start() {
    std::vector<std::string> command{kSessionBinary, "--builtin", "--session=bare", "--disable-acceleration-check"};
    // gnome-session works with logind (and mirrors its inhibitors there) only on a system
    // booted with systemd, which it tells by /run/systemd/seats. Where that is missing (a
    // container or chroot that runs no systemd), it runs as root in a mount namespace of
    // its own that has one, as on such a system.
    if (::access("/run/systemd/seats", F_OK) != 0 && ::geteuid() == 0 && rootIsAMountPoint() &&
        ::access(kUnshare, X_OK) == 0) {
        command.insert(command.begin(), {kUnshare, "--mount", "--propagation", "private", "/bin/sh", "-c",
                                         "mount -t tmpfs tmpfs /run && mkdir -p /run/systemd/seats && exec \"$0\" \"$@\""});
    }
    m_session = spawn(command, m_directory / "session.log", environment());
    if (!waitForList(&answers, {})) {
        m_unavailable = "gnome-session did not come up: " + fileText(m_directory / "session.log");
        stop(m_session);
    }
}

void RealGnomeSession::restart() {
    for (Holder& holder : m_holders) stop(holder.pid);
    m_holders.clear();
    stop(m_session);
    start();
}

void RealGnomeSession::freeze() {
    if (m_session > 0) ::kill(m_session, SIGSTOP);
}

void RealGnomeSession::thaw() {
    if (m_session > 0) ::kill(m_session, SIGCONT);
}

RealGnomeSession::~RealGnomeSession() {
    thaw();  // a stopped process would not end on SIGTERM
    for (Holder& holder : m_holders) stop(holder.pid);
    stop(m_session);
}

std::vector<std::pair<std::string, std::string>> RealGnomeSession::environment() const {
    return {{"XDG_CONFIG_HOME", (m_directory / "config").string()},
            {"XDG_RUNTIME_DIR", (m_directory / "runtime").string()},
            {"XDG_CURRENT_DESKTOP", "GNOME"},
            {"GSETTINGS_BACKEND", "memory"}};
}

std::string RealGnomeSession::list() const { return output({kInhibit, "-l"}, m_directory / "list.txt", environment()); }

bool RealGnomeSession::waitForList(bool (*done)(const std::string&, const std::string&), const std::string& appId) const {
    return waitUntil([&] {
        const std::string now = list();
        // The tool writes its warnings to the same file; a listing has none.
        return now.find("WARNING") == std::string::npos && done(now, appId);
    });
}

void RealGnomeSession::startHolder(const std::string& appId, const std::string& reason, const std::string& what) {
    const pid_t pid = spawn({kInhibit, "--inhibit", what, "--reason", reason, "--app-id", appId, "/bin/sleep", "600"},
                            m_directory / ("holder-" + std::to_string(m_holders.size()) + ".log"), environment());
    m_holders.push_back({appId, pid});
}

bool RealGnomeSession::hold(const std::string& appId, const std::string& reason, const std::string& what) {
    startHolder(appId, reason, what);
    return waitForList(&lists, appId);
}

bool RealGnomeSession::holdAll(const std::vector<std::string>& appIds, const std::string& reason,
                               const std::string& what) {
    for (const std::string& appId : appIds) startHolder(appId, reason, what);
    // One listing a look, all of them in it.
    return waitUntil([&] {
        const std::string now = list();
        if (now.find("WARNING") != std::string::npos) return false;
        for (const std::string& appId : appIds) {
            if (!lists(now, appId)) return false;
        }
        return true;
    });
}

bool RealGnomeSession::release(const std::string& appId) {
    for (Holder& holder : m_holders) {
        if (holder.appId == appId) stop(holder.pid);
    }
    return waitForList(&listsNot, appId);
}

// ---- logind --------------------------------------------------------------------------

namespace {

constexpr const char* kLogind = "/lib/systemd/systemd-logind";
constexpr const char* kSystemdInhibit = "/usr/bin/systemd-inhibit";
constexpr const char* kPolkitd = "/usr/lib/polkit-1/polkitd";
constexpr const char* kSetpriv = "/usr/bin/setpriv";
constexpr const char* kBusctl = "/usr/bin/busctl";
constexpr const char* kJournald = "/lib/systemd/systemd-journald";
constexpr const char* kNsenter = "/usr/bin/nsenter";

}  // namespace

// Unknown (no /proc) counts as yes, and logind's own failure then says what went wrong.
bool rootIsAMountPoint() {
    std::ifstream mounts("/proc/self/mountinfo");
    if (!mounts) return true;
    std::string line;
    while (std::getline(mounts, line)) {
        // "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw": the fifth
        // field is where it is mounted.
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint;
        if (fields >> id >> parent >> device >> root >> mountPoint && mountPoint == "/") return true;
    }
    return false;
}

namespace {

// The shell lines that give logind a fresh /run/systemd, where it keeps its state. A
// system that runs no systemd (a container, a chroot) may have none to mount over: there
// a tmpfs over all of /run, in logind's namespace only, makes one.
std::string runFolder() {
    return "if [ ! -d /run/systemd ]; then mount -t tmpfs tmpfs /run && mkdir /run/systemd || exit 1; fi\n"
           "mount -t tmpfs tmpfs /run/systemd || exit 1\n";
}

// The shell lines that give logind settings of the test's own: it reads them from
// /etc/systemd (logind.conf, logind.conf.d) and from the drop-in folders of /run (a fresh
// tmpfs already), /usr/local/lib and /usr/lib, where a package such as unattended-upgrades
// leaves one of its own. Each is an empty tmpfs in logind's namespace, and logind.conf
// sets nothing, so logind runs with its built-in defaults on every machine. (sleep.conf,
// which logind reads to answer CanSuspend, lives in the same places.)
std::string ownSettings() {
    std::string script = "mount -t tmpfs tmpfs /etc/systemd || exit 1\n"
                         "printf '[Login]\\n' > /etc/systemd/logind.conf || exit 1\n";
    for (const char* lib : {"/usr/local/lib/systemd", "/usr/lib/systemd", "/lib/systemd"}) {
        for (const char* folder : {"logind.conf.d", "sleep.conf.d"}) {
            const std::string path = std::string(lib) + "/" + folder;
            script += "if [ -d " + path + " ]; then mount -t tmpfs tmpfs " + path + " || exit 1; fi\n";
        }
    }
    return script;
}

// The shell lines that leave a session's files where logind reads them at start; each its
// own line, so that only the FIFO's holder goes to the background.
std::string sessionFiles(const std::vector<RealLogind::Session>& sessions) {
    std::string script = "mkdir -p /run/systemd/sessions /run/systemd/users /run/systemd/seats || exit 1\n";
    std::map<unsigned, std::vector<std::string>> byUser;
    for (const RealLogind::Session& s : sessions) byUser[s.uid].push_back(s.id);
    for (const auto& [uid, ids] : byUser) {
        script += "printf 'STATE=active\\nSESSIONS=" + text::join(ids, " ") + "\\n' > /run/systemd/users/" +
                  std::to_string(uid) + "\n";
    }
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        const RealLogind::Session& s = sessions[i];
        const std::string file = "/run/systemd/sessions/" + s.id;
        script += "mkfifo " + file + ".ref\n";
        script += "(exec 3<>" + file + ".ref; exec /bin/sleep 600) &\n";
        script += "printf 'UID=" + std::to_string(s.uid) + "\\nACTIVE=" + (s.active ? "1" : "0") +
                  "\\nSTATE=" + (s.active ? "active" : "online") +
                  "\\nREMOTE=0\\nTYPE=" + s.type + "\\nCLASS=user\\nSEAT=seat0\\nVTNR=" + std::to_string(2 + i) +
                  "\\nSCOPE=session-" + s.id + ".scope\\nFIFO=" + file + ".ref\\n' > " + file + "\n";
    }
    return script;
}

}  // namespace

RealLogind::RealLogind(std::vector<Session> sessions, Polkit polkit, Beside beside) {
    if (::geteuid() != 0) {
        m_unavailable = "the real systemd-logind needs root (CI runs as root)";
        return;
    }
    if (::access(kLogind, X_OK) != 0 || ::access(kSystemdInhibit, X_OK) != 0 || ::access(kUnshare, X_OK) != 0) {
        m_unavailable = "systemd-logind, systemd-inhibit or unshare is not installed";
        return;
    }
    if (!rootIsAMountPoint()) {
        m_unavailable = std::string(kRootIsNoMountPoint);
        return;
    }
    if (m_directory.path().empty()) {
        m_unavailable = "cannot make a folder for logind";
        return;
    }
    // polkitd beside it, in the same namespace, with one rule of this namespace's own
    // (a tmpfs over /etc/polkit-1/rules.d): logind asks it before it lets a user who is
    // not root take a lock.
    std::string polkitd;
    if (polkit != Polkit::none) {
        if (::access(kPolkitd, X_OK) != 0) {
            m_unavailable = "polkitd is not installed (Debian package polkitd)";
            return;
        }
        polkitd = "mount -t tmpfs tmpfs /etc/polkit-1/rules.d || exit 1\n"
                  "cat > /etc/polkit-1/rules.d/10-lullwick-test.rules <<'RULE'\n"
                  "polkit.addRule(function(action, subject) {\n"
                  "  if (action.id.indexOf('org.freedesktop.login1.inhibit-') === 0) return polkit.Result.YES;\n" +
                  std::string(polkit == Polkit::allowLocksAndInstalls
                                  ? "  if (action.id.indexOf('org.freedesktop.packagekit.') === 0) return polkit.Result.YES;\n"
                                  : "") +
                  "});\n"
                  "RULE\n" +
                  std::string(kPolkitd) + " --no-debug &\n";
    }
    std::string besides;
    if (beside.canSleep) {
        // The kernel here may offer no sleep state; logind reads this file to know.
        std::ofstream(m_directory / "power-state") << "freeze mem disk\n";
        besides += "mount --bind " + (m_directory / "power-state").string() + " /sys/power/state || exit 1\n";
    }
    std::string logindEnvironment;
    if (beside.journald) {
        if (::access(kJournald, X_OK) != 0) {
            m_unavailable = "systemd-journald is not installed";
            return;
        }
        besides += "mkdir -p /run/log && mount -t tmpfs tmpfs /run/log || exit 1\n"
                   "if [ -d /var/log/journal ]; then mount -t tmpfs tmpfs /var/log/journal || exit 1; fi\n"
                   "if [ -e /dev/kmsg ]; then mount --bind /dev/null /dev/kmsg || exit 1; fi\n" +
                   std::string(kJournald) + " > " + (m_directory / "journald.log").string() + " 2>&1 &\n"
                   "echo $! > " + (m_directory / "journald.pid").string() + "\n"
                   "i=0; while [ ! -S /run/systemd/journal/socket ] && [ $i -lt 250 ]; do sleep 0.02; i=$((i+1)); done\n";
        logindEnvironment = "SYSTEMD_LOG_TARGET=journal ";
    }
    // unshare, then sh, then logind: one pid, the same process all along.
    m_logind = spawn({kUnshare, "--mount", "--propagation", "private", "/bin/sh", "-c",
                      runFolder() + ownSettings() + besides + polkitd + sessionFiles(sessions) + logindEnvironment +
                          "exec " + std::string(kLogind)},
                     m_directory / "logind.log");
    const bool up = waitUntil([&] {
        const std::string now = list();
        return now.find("inhibitors listed") != std::string::npos || now.find("No inhibitors") != std::string::npos;
    });
    if (!up) {
        m_unavailable = "systemd-logind did not come up: " + fileText(m_directory / "logind.log");
        stop(m_logind);
        return;
    }
    // polkitd starts beside logind; a lock asked for before it is on the bus would be
    // refused, so the fixture is ready only once it is.
    if (polkit != Polkit::none &&
        !waitUntil([&] {
            return output({kBusctl, "--system", "--no-legend", "list"}, m_directory / "names.txt")
                       .find("org.freedesktop.PolicyKit1 ") != std::string::npos;
        })) {
        m_unavailable = "polkitd did not come up: " + fileText(m_directory / "logind.log");
        stop(m_logind);
    }
}

void RealLogind::freeze() {
    if (m_logind > 0) ::kill(m_logind, SIGSTOP);
}

void RealLogind::thaw() {
    if (m_logind > 0) ::kill(m_logind, SIGCONT);
}

RealLogind::~RealLogind() {
    thaw();  // a stopped process would not end on SIGTERM
    for (Holder& holder : m_holders) stop(holder.pid);
    for (pid_t& pid : m_inside) stop(pid);
    stop(m_journald);
    stop(m_logind);
}

std::string RealLogind::logOf(const std::string& logName) const { return fileText(m_directory / logName); }

fs::path RealLogind::root() const { return fs::path("/proc") / std::to_string(m_logind) / "root"; }

fs::path RealLogind::inhibitDir() const { return root() / "run/systemd/inhibit"; }

pid_t RealLogind::runInside(const std::vector<std::string>& command, const std::string& logName,
                            const std::vector<std::pair<std::string, std::string>>& environment) {
    std::vector<std::string> argv{kNsenter, "--target", std::to_string(m_logind), "--mount", "--"};
    argv.insert(argv.end(), command.begin(), command.end());
    const pid_t pid = spawn(argv, m_directory / logName, environment);
    m_inside.push_back(pid);
    return pid;
}

namespace {

// Whether the journal of `namespacePid`'s namespace takes entries: its socket answers.
bool journalAnswers(pid_t namespacePid) {
    const std::string path = "/proc/" + std::to_string(namespacePid) + "/root/run/systemd/journal/socket";
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    const bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return answers;
}

// A process that is not ours: gone, or a zombie its parent has not reaped.
bool ended(pid_t pid) {
    const std::string stat = fileText("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    return stat.empty() || (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z');
}

}  // namespace

bool RealLogind::stopJournald() {
    if (m_journald > 0) {
        stop(m_journald);
    } else {
        const pid_t first = static_cast<pid_t>(std::atoi(fileText(m_directory / "journald.pid").c_str()));
        if (first <= 0) return false;
        ::kill(first, SIGTERM);
        if (!waitUntil([&] { return ended(first); })) return false;
    }
    return waitUntil([&] { return !journalAnswers(m_logind); });
}

bool RealLogind::startJournald() {
    m_journald = spawn({kNsenter, "--target", std::to_string(m_logind), "--mount", kJournald},
                       m_directory / "journald-again.log");
    return waitUntil([&] { return journalAnswers(m_logind); });
}

std::string RealLogind::suspend() {
    return output({kBusctl, "--system", "call", "org.freedesktop.login1", "/org/freedesktop/login1",
                   "org.freedesktop.login1.Manager", "Suspend", "b", "false"},
                  m_directory / "suspend.txt");
}

std::string RealLogind::setIdleHint(const std::string& sessionId, bool idle) {
    return output({kBusctl, "--system", "call", "org.freedesktop.login1", "/org/freedesktop/login1/session/" + sessionId,
                   "org.freedesktop.login1.Session", "SetIdleHint", "b", idle ? "true" : "false"},
                  m_directory / "idle.txt");
}

std::string RealLogind::list(bool legend) const {
    std::vector<std::string> argv{kSystemdInhibit, "--list"};
    if (!legend) argv.emplace_back("--no-legend");
    return output(argv, m_directory / "list.txt");
}

bool RealLogind::waitForList(bool wanted, const std::string& who) const {
    return waitUntil([&] {
        bool found = false;
        const std::string now = list(false);
        for (std::string_view line : text::splitLines(now)) found = found || text::startsWith(line, who + " ");
        return found == wanted;
    });
}

pid_t RealLogind::hold(const std::string& what, const std::string& who, const std::string& why, const std::string& mode) {
    return holdRunning({}, what, who, why, mode);
}

pid_t RealLogind::holdAs(unsigned uid, const std::string& what, const std::string& who, const std::string& why,
                         const std::string& mode) {
    const std::string id = std::to_string(uid);
    return holdRunning({kSetpriv, "--reuid=" + id, "--regid=" + id, "--clear-groups"}, what, who, why, mode);
}

pid_t RealLogind::holdRunning(std::vector<std::string> command, const std::string& what, const std::string& who,
                              const std::string& why, const std::string& mode) {
    for (std::string argument : {std::string(kSystemdInhibit), "--what=" + what, "--who=" + who, "--why=" + why,
                                 "--mode=" + mode, std::string("/bin/sleep"), std::string("600")}) {
        command.push_back(std::move(argument));
    }
    const fs::path log = m_directory / ("holder-" + std::to_string(m_holders.size()) + ".log");
    const pid_t pid = spawn(command, log);
    m_holders.push_back({who, pid});
    if (waitForList(true, who)) return pid;
    m_lastFailure = fileText(log) + list() + "\nlogind (and polkitd, where it runs) said:\n" +
                    fileText(m_directory / "logind.log");
    return -1;
}

bool RealLogind::release(const std::string& who) {
    for (Holder& holder : m_holders) {
        if (holder.who == who) stop(holder.pid);
    }
    return waitForList(false, who);
}

// ---- PowerDevil ------------------------------------------------------------------------

namespace {

constexpr const char* kPowerDevil = "/usr/lib/x86_64-linux-gnu/libexec/org_kde_powerdevil";
constexpr const char* kUpower = "/usr/libexec/upowerd";
constexpr const char* kXvfb = "/usr/bin/Xvfb";
constexpr const char* kPython = "/usr/bin/python3";

// A holder as an application is one: it adds the inhibition, says so, and stays.
constexpr const char* kHolder = R"(
import sys, time, dbus
bus = dbus.SessionBus()
agent = dbus.Interface(bus.get_object("org.kde.Solid.PowerManagement.PolicyAgent",
                                      "/org/kde/Solid/PowerManagement/PolicyAgent"),
                       "org.kde.Solid.PowerManagement.PolicyAgent")
print(agent.AddInhibition(dbus.UInt32(int(sys.argv[3])), sys.argv[1], sys.argv[2]), flush=True)
time.sleep(600)
)";

// An X display of its own, as ":N"; empty (and why in `log`) when Xvfb did not start.
// Xvfb writes the number it took on a line of its own. Two fixtures starting at once can
// pick the same free number, and the second then stops ("server already running"): it
// tries again.
std::string startXvfb(const ScratchFolder& directory, pid_t& xvfb, std::string& log) {
    std::string display;
    for (int attempt = 0; attempt < 5 && display.empty(); ++attempt) {
        const fs::path logPath = directory / ("xvfb-" + std::to_string(attempt) + ".log");
        xvfb = spawn({kXvfb, "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"}, logPath);
        const auto displayLine = [&] {
            const std::string written = fileText(logPath);
            for (std::string_view line : text::splitLines(written)) {
                if (!line.empty() && line.find_first_not_of("0123456789") == std::string_view::npos) return std::string(line);
            }
            return std::string();
        };
        bool ended = false;
        waitUntil([&] { return !displayLine().empty() || (ended = ::waitpid(xvfb, nullptr, WNOHANG) == xvfb); });
        display = displayLine().empty() ? "" : ":" + displayLine();
        if (display.empty()) {
            log = fileText(logPath);
            if (!ended) stop(xvfb);
            xvfb = -1;
            ::usleep(static_cast<useconds_t>(50000 + 50000 * attempt));
        }
    }
    return display;
}

// What PowerDevil lists now, one "app: reason" per line.
std::string powerDevilList(const fs::path& file) {
    return output({kPython, "-c",
                   "import dbus\n"
                   "rows = dbus.SessionBus().call_blocking('org.kde.Solid.PowerManagement',"
                   " '/org/kde/Solid/PowerManagement/PolicyAgent', 'org.kde.Solid.PowerManagement.PolicyAgent',"
                   " 'ListInhibitions', '', [])\n"
                   "for app, reason in rows: print(app + ': ' + reason)\n"},
                  file);
}

}  // namespace

namespace {

constexpr const char* kUnifiedCgroups = "/sys/fs/cgroup/unified";

}  // namespace

RealPowerDevil::RealPowerDevil(std::optional<InSession> session) {
    for (const char* program : {kPowerDevil, kUpower, kXvfb, kPython}) {
        if (::access(program, X_OK) != 0) {
            m_unavailable = std::string(program) + " is not installed (Debian packages powerdevil, upower, xvfb)";
            return;
        }
    }
    if (m_directory.path().empty()) {
        m_unavailable = "cannot make a folder for PowerDevil";
        return;
    }
    fs::create_directories(m_directory / "runtime");
    fs::permissions(m_directory / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    std::string log;
    m_display = startXvfb(m_directory, m_xvfb, log);
    if (m_display.empty()) {
        m_unavailable = "Xvfb did not start: " + log;
        return;
    }
    m_upower = spawn({kUpower}, m_directory / "upower.log");
    std::vector<std::string> command{kPowerDevil};
    if (session) {
        // cgroup v2 on its own, or beside v1 (as on these machines).
        const std::string root = fs::exists(std::string(kUnifiedCgroups) + "/cgroup.procs") ? kUnifiedCgroups
                                                                                         : "/sys/fs/cgroup";
        const std::string user = root + "/user.slice/user-" + std::to_string(session->uid) + ".slice";
        const std::string scope = user + "/session-" + session->id + ".scope";
        std::error_code error;
        for (const std::string& folder : {root + "/user.slice", user, scope}) {
            if (!fs::exists(folder) && fs::create_directory(folder, error)) m_cgroups.insert(m_cgroups.begin(), folder);
        }
        if (!fs::exists(scope + "/cgroup.procs")) {
            m_unavailable = "cannot make the session's cgroup " + scope + ": " + error.message();
            return;
        }
        // The shell moves itself into the scope, then becomes PowerDevil.
        command = {"/bin/sh", "-c", "echo $$ > " + scope + "/cgroup.procs && exec " + std::string(kPowerDevil)};
    }
    m_powerDevil = spawn(command, m_directory / "powerdevil.log",
                         {{"DISPLAY", m_display},
                          {"QT_QPA_PLATFORM", "xcb"},
                          {"KDE_DEBUG", "1"},  // no crash handler restarting it
                          {"XDG_RUNTIME_DIR", (m_directory / "runtime").string()}});
    const bool up = waitUntil([&] { return powerDevilList(m_directory / "list.txt").find("Traceback") == std::string::npos; });
    if (!up) m_unavailable = "PowerDevil did not come up: " + fileText(m_directory / "powerdevil.log");
}

RealPowerDevil::~RealPowerDevil() {
    for (pid_t& holder : m_holders) stop(holder);
    stop(m_powerDevil);
    stop(m_upower);
    stop(m_xvfb);
    // Empty once PowerDevil has ended.
    for (const std::string& folder : m_cgroups) ::rmdir(folder.c_str());
}

bool RealPowerDevil::hold(const std::string& app, const std::string& reason, unsigned policy) {
    m_holders.push_back(spawn({kPython, "-c", kHolder, app, reason, std::to_string(policy)},
                              m_directory / ("holder-" + std::to_string(m_holders.size()) + ".log")));
    // It lists an inhibition some 5 s after it was added.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (powerDevilList(m_directory / "list.txt").find(app + ": " + reason) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return false;
}

// ---- The stand-in service manager ------------------------------------------------------

namespace {

constexpr const char* kManagerSetUp = R"py(
import sys, dbus
manager = dbus.SystemBus().get_object('org.freedesktop.systemd1', '/org/freedesktop/systemd1')
mock = dbus.Interface(manager, 'org.freedesktop.DBus.Mock')
mock.AddMethod('org.freedesktop.systemd1.Manager', 'StartUnit', 'ss', 'o',
    "import time\nopen(%r, 'a').write('%%.6f %%s\\n' %% (time.time(), args[0]))\n"
    "ret = dbus.ObjectPath('/org/freedesktop/systemd1/job/1')" % sys.argv[1])
# logind asks whether the sleep target is loaded before it starts it.
for unit in ('suspend_2etarget', 'hibernate_2etarget', 'hybrid_2dsleep_2etarget'):
    mock.AddObject('/org/freedesktop/systemd1/unit/' + unit, 'org.freedesktop.systemd1.Unit',
                   {'LoadState': 'loaded'}, [])
print('ready')
)py";

constexpr const char* kJobDone = R"py(
import dbus
manager = dbus.SystemBus().get_object('org.freedesktop.systemd1', '/org/freedesktop/systemd1')
dbus.Interface(manager, 'org.freedesktop.DBus.Mock').EmitSignal(
    'org.freedesktop.systemd1.Manager', 'JobRemoved', 'uoss',
    [dbus.UInt32(1), dbus.ObjectPath('/org/freedesktop/systemd1/job/1'), 'suspend.target', 'done'])
print('done')
)py";

constexpr const char* kSleepListener = R"py(
import sys, time, dbus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib
DBusGMainLoop(set_as_default=True)
out = open(sys.argv[1], 'a', buffering=1)
bus = dbus.SystemBus()
bus.add_signal_receiver(lambda sleeping: out.write('%.6f %d\n' % (time.time(), int(bool(sleeping)))),
                        'PrepareForSleep', 'org.freedesktop.login1.Manager')
out.write('listening\n')
GLib.MainLoop().run()
)py";

std::vector<std::string> linesOf(const fs::path& file) {
    std::vector<std::string> lines;
    const std::string whole = fileText(file);
    for (std::string_view line : text::splitLines(whole)) {
        if (!line.empty()) lines.emplace_back(line);
    }
    return lines;
}

}  // namespace

StandInServiceManager::StandInServiceManager() {
    if (m_directory.path().empty()) {
        m_unavailable = "cannot make a folder for the service manager";
        return;
    }
    m_manager = spawn({kPython, "-m", "dbusmock", "--system", "org.freedesktop.systemd1", "/org/freedesktop/systemd1",
                       "org.freedesktop.systemd1.Manager"},
                      m_directory / "manager.log", {{"PYTHONDONTWRITEBYTECODE", "1"}});
    const bool up = waitUntil([&] {
        return output({kPython, "-c", kManagerSetUp, (m_directory / "started.txt").string()}, m_directory / "setup.txt")
                   .find("ready") != std::string::npos;
    });
    if (!up) {
        m_unavailable = "the stand-in service manager did not come up: " + fileText(m_directory / "manager.log") +
                        fileText(m_directory / "setup.txt");
        return;
    }
    m_listener = spawn({kPython, "-c", kSleepListener, (m_directory / "prepare.txt").string()},
                       m_directory / "listener.log");
    if (!waitUntil([&] { return fileText(m_directory / "prepare.txt").find("listening") != std::string::npos; })) {
        m_unavailable = "the PrepareForSleep listener did not start: " + fileText(m_directory / "listener.log");
    }
}

StandInServiceManager::~StandInServiceManager() {
    stop(m_listener);
    stop(m_manager);
}

std::vector<std::pair<double, std::string>> StandInServiceManager::startedUnits() const {
    std::vector<std::pair<double, std::string>> units;
    for (const std::string& line : linesOf(m_directory / "started.txt")) {
        const std::size_t space = line.find(' ');
        if (space != std::string::npos) units.emplace_back(std::atof(line.substr(0, space).c_str()), line.substr(space + 1));
    }
    return units;
}

std::vector<std::pair<double, bool>> StandInServiceManager::prepareForSleep() const {
    std::vector<std::pair<double, bool>> signals;
    for (const std::string& line : linesOf(m_directory / "prepare.txt")) {
        const std::size_t space = line.find(' ');
        if (space != std::string::npos) signals.emplace_back(std::atof(line.substr(0, space).c_str()), line[space + 1] == '1');
    }
    return signals;
}

bool StandInServiceManager::finishJob() {
    return output({kPython, "-c", kJobDone}, m_directory / "done.txt").find("done") != std::string::npos;
}

// ---- The notification daemon ----------------------------------------------------------

namespace {

constexpr const char* kXev = "/usr/bin/xev";

}  // namespace

RealXWindow::RealXWindow() {
    if (::access(kXvfb, X_OK) != 0 || ::access(kXev, X_OK) != 0) {
        m_unavailable = "Xvfb or xev is not installed (Debian packages xvfb, x11-utils)";
        return;
    }
    std::string log;
    m_display = startXvfb(m_directory, m_xvfb, log);
    if (m_display.empty()) {
        m_unavailable = "Xvfb did not start: " + log;
        return;
    }
    run({kXev}, "xev.log");
    // xev says which window it made: "Outer window is 0x200001, inner window is …".
    waitUntil([&] {
        const std::string written = fileText(m_directory / "xev.log");
        const std::size_t at = written.find("Outer window is ");
        if (at == std::string::npos) return false;
        const std::size_t start = at + 16;
        const std::size_t end = written.find(',', start);
        if (end == std::string::npos) return false;
        m_window = written.substr(start, end - start);
        return true;
    });
    if (m_window.empty()) m_unavailable = "xev made no window: " + fileText(m_directory / "xev.log");
}

RealXWindow::~RealXWindow() {
    for (pid_t& child : m_children) stop(child);
    stop(m_xvfb);
}

void RealXWindow::run(const std::vector<std::string>& argv, const std::string& logName,
                      const std::vector<std::pair<std::string, std::string>>& environment) {
    std::vector<std::pair<std::string, std::string>> withDisplay = environment;
    withDisplay.emplace_back("DISPLAY", m_display);
    m_children.push_back(spawn(argv, m_directory / logName, withDisplay));
}

namespace {

constexpr const char* kDunst = "/usr/bin/dunst";
constexpr const char* kDunstctl = "/usr/bin/dunstctl";

}  // namespace

RealNotificationDaemon::RealNotificationDaemon() {
    for (const char* program : {kDunst, kDunstctl, kXvfb}) {
        if (::access(program, X_OK) != 0) {
            m_unavailable = std::string(program) + " is not installed (Debian packages dunst, xvfb)";
            return;
        }
    }
    if (m_directory.path().empty()) {
        m_unavailable = "cannot make a folder for dunst";
        return;
    }
    std::string log;
    const std::string display = startXvfb(m_directory, m_xvfb, log);
    if (display.empty()) {
        m_unavailable = "Xvfb did not start: " + log;
        return;
    }
    // A rule for every notification runs a script with what it received.
    const fs::path script = m_directory / "received.sh";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\037%s\\037%s\\n' \"$1\" \"$2\" \"$3\" >> "
                          << (m_directory / "received.txt").string() << "\n";
    fs::permissions(script, fs::perms::owner_all);
    std::ofstream(m_directory / "dunstrc") << "[global]\n[lullwick-test]\n    appname = \"*\"\n    script = "
                                           << script.string() << "\n";
    m_dunst = spawn({kDunst, "-config", (m_directory / "dunstrc").string()}, m_directory / "dunst.log",
                    {{"DISPLAY", display}});
    const bool up = waitUntil([&] {
        return output({kBusctl, "--user", "--no-legend", "list"}, m_directory / "names.txt").find("org.freedesktop.Notifications ") !=
                   std::string::npos ||
               output({kDunstctl, "is-paused"}, m_directory / "paused.txt").find("false") != std::string::npos;
    });
    if (!up) {
        m_unavailable = "dunst did not come up: " + fileText(m_directory / "dunst.log");
        stop(m_dunst);
    }
}

RealNotificationDaemon::~RealNotificationDaemon() {
    stop(m_dunst);
    stop(m_xvfb);
}

std::vector<RealNotificationDaemon::Received> RealNotificationDaemon::received() const {
    std::vector<Received> all;
    for (const std::string& line : linesOf(m_directory / "received.txt")) {
        const std::vector<std::string_view> parts = text::split(line, "\x1f");
        if (parts.size() >= 3) all.push_back({std::string(parts[0]), std::string(parts[1]), std::string(parts[2])});
    }
    return all;
}

bool RealNotificationDaemon::invokeAction() {
    const pid_t pid = spawn({kDunstctl, "action", "0"}, m_directory / "action.txt");
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// ---- The namespace and its journal ----------------------------------------------------

InMountNamespace::InMountNamespace(pid_t pid) {
    m_home = ::open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC);
    const int there = ::open(("/proc/" + std::to_string(pid) + "/ns/mnt").c_str(), O_RDONLY | O_CLOEXEC);
    // Joining takes the namespace's own root and folder: in a chroot that root lies
    // outside it, where the buses and files of the test are not. Then it goes back.
    const int root = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat rootBefore {};
    ::fstat(root, &rootBefore);
    if (m_home < 0 || there < 0 || ::setns(there, CLONE_NEWNS) != 0) {
        m_failure = std::string("cannot join logind's mount namespace: ") + std::strerror(errno);
    } else {
        struct stat rootAfter {};
        ::stat("/", &rootAfter);
        if (rootAfter.st_dev != rootBefore.st_dev || rootAfter.st_ino != rootBefore.st_ino) {
            ::setns(m_home, CLONE_NEWNS);
            if (::fchdir(root) == 0 && ::chroot(".") == 0 && ::fchdir(folder) == 0) {
                m_failure = "joining logind's mount namespace would leave this chroot (its root is the machine's)";
            } else {
                m_failure = std::string("cannot go back into this chroot: ") + std::strerror(errno);
            }
        }
    }
    for (const int fd : {there, root, folder}) {
        if (fd >= 0) ::close(fd);
    }
}

InMountNamespace::~InMountNamespace() {
    if (m_home >= 0) {
        if (!m_failure) ::setns(m_home, CLONE_NEWNS);
        ::close(m_home);
    }
}

std::string JournalEntry::operator[](const std::string& name) const {
    const auto it = fields.find(name);
    return it == fields.end() || it->second.empty() ? std::string() : it->second.front();
}

std::vector<JournalEntry> journalEntries(const std::string& identifier) {
    std::vector<JournalEntry> entries;
    sd_journal* journal = nullptr;
    if (sd_journal_open(&journal, SD_JOURNAL_LOCAL_ONLY) < 0) return entries;
    sd_journal_add_match(journal, ("SYSLOG_IDENTIFIER=" + identifier).c_str(), 0);
    while (sd_journal_next(journal) > 0) {
        JournalEntry entry;
        const void* data = nullptr;
        std::size_t size = 0;
        while (sd_journal_enumerate_data(journal, &data, &size) > 0) {
            const std::string_view field(static_cast<const char*>(data), size);
            const std::size_t equals = field.find('=');
            if (equals == std::string_view::npos) continue;
            entry.fields[std::string(field.substr(0, equals))].emplace_back(field.substr(equals + 1));
        }
        std::uint64_t usec = 0;
        if (sd_journal_get_realtime_usec(journal, &usec) >= 0) entry.fields["__REALTIME_TIMESTAMP"] = {std::to_string(usec)};
        entries.push_back(std::move(entry));
    }
    sd_journal_close(journal);
    return entries;
}

int writeJournal(const std::vector<std::string>& fields) {
    std::vector<iovec> pieces;
    for (const std::string& field : fields) pieces.push_back({const_cast<char*>(field.data()), field.size()});
    return sd_journal_sendv(pieces.data(), static_cast<int>(pieces.size()));
}

}  // namespace lullwick::testsupport
