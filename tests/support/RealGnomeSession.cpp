// RealGnomeSession (RealServices.h): gnome-session headless on the session bus, and the
// holders of its inhibitors.
#include <signal.h>
#include <unistd.h>

#include <fstream>

#include "ChildProcesses.h"
#include "RealServices.h"

namespace lullwick::testsupport {

namespace fs = std::filesystem;
using namespace children;

namespace {

constexpr const char* kSessionBinary = "/usr/libexec/gnome-session-binary";
constexpr const char* kInhibit = "/usr/bin/gnome-session-inhibit";

// The colon and space end the id, so "fire" does not match a line with "firefox: ".
bool lists(const std::string& list, const std::string& appId) { return list.find(appId + ": ") != std::string::npos; }
bool listsNot(const std::string& list, const std::string& appId) { return !lists(list, appId); }
// Ignores the id: any output shows that the session responds. The unused parameter gives it the
// type waitForList expects.
bool answers(const std::string& list, const std::string&) { return !list.empty(); }

}  // namespace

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
    // Stops every holder with this id. Their entries stay in the list, which keeps the numbers in
    // the log names unique.
    for (Holder& holder : m_holders) {
        if (holder.appId == appId) stop(holder.pid);
    }
    return waitForList(&listsNot, appId);
}

}  // namespace lullwick::testsupport
