// RealLogind (RealServices.h): systemd-logind in a mount namespace of its own, with the
// settings, sessions and neighbours a test gives it, and the holders of its locks.
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <utility>

#include "ChildProcesses.h"
#include "RealServices.h"
#include "base/Text.h"

namespace lullwick::testsupport {

namespace fs = std::filesystem;
using namespace children;

namespace {

constexpr const char* kLogind = "/lib/systemd/systemd-logind";
constexpr const char* kSystemdInhibit = "/usr/bin/systemd-inhibit";
constexpr const char* kPolkitd = "/usr/lib/polkit-1/polkitd";
constexpr const char* kSetpriv = "/usr/bin/setpriv";
constexpr const char* kJournald = "/lib/systemd/systemd-journald";
constexpr const char* kNsenter = "/usr/bin/nsenter";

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
    // With logind's root too: in a chroot, its namespace's own root is the machine's, where
    // the test's buses and files are not.
    std::vector<std::string> argv{kNsenter, "--target", std::to_string(m_logind), "--mount", "--root", "--wd", "--"};
    argv.insert(argv.end(), command.begin(), command.end());
    const pid_t pid = spawn(argv, m_directory / logName, environment);
    m_inside.push_back(pid);
    return pid;
}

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
    m_journald = spawn({kNsenter, "--target", std::to_string(m_logind), "--mount", "--root", "--wd", kJournald},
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

}  // namespace lullwick::testsupport
