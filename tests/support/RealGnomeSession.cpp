/*
 * Runs the real gnome-session in a folder of its own and uses gnome-session-inhibit to take, list
 * and release inhibitors. Both inherit DBUS_SESSION_BUS_ADDRESS, so it must already name the
 * intended bus when the constructor runs. hold and release start or stop a holder process and then
 * poll the tool's listing until the change shows. If the session cannot run, the constructor
 * stores the reason in m_unavailable and does not throw.
 */
#include "RealGnomeSession.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace lullwick::testsupport {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSessionBinary = "/usr/libexec/gnome-session-binary";
constexpr const char* kInhibit = "/usr/bin/gnome-session-inhibit";

void stop(pid_t& pid) {
    // A holder that was already released has pid -1, which kill would take as every process it may
    // signal.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (::waitpid(pid, nullptr, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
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
    char pattern[] = "/tmp/lullwick-gnome-XXXXXX";
    if (!::mkdtemp(pattern)) {
        m_unavailable = "cannot make a folder for gnome-session";
        return;
    }
    m_directory = pattern;
    // spawn sets XDG_CONFIG_HOME to the config folder, and gnome-session looks for session files
    // below it.
    fs::create_directories(m_directory / "config/gnome-session/sessions");
    fs::create_directories(m_directory / "runtime");
    // A runtime directory must be open to its owner only, whatever the umask made of it.
    fs::permissions(m_directory / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    // A session with no required components: gnome-session alone, with its inhibitor list.
    std::ofstream(m_directory / "config/gnome-session/sessions/bare.session")
        << "[GNOME Session]\nName=Bare\nRequiredComponents=\n";
    m_session = spawn({kSessionBinary, "--builtin", "--session=bare", "--disable-acceleration-check"},
                      m_directory / "session.log");
    // The process exists before it can answer, so a first listing is awaited. On failure the log
    // is copied into the reason while the folder is still there.
    if (!waitForList(&answers, {})) {
        m_unavailable = "gnome-session did not come up: " + fileText(m_directory / "session.log");
        stop(m_session);
    }
}

RealGnomeSession::~RealGnomeSession() {
    // The holders are stopped while the session they talk to still runs.
    for (Holder& holder : m_holders) stop(holder.pid);
    stop(m_session);
    if (!m_directory.empty()) {
        std::error_code ignored;
        fs::remove_all(m_directory, ignored);
    }
}

pid_t RealGnomeSession::spawn(const std::vector<std::string>& argv, const fs::path& output) const {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const std::string config = (m_directory / "config").string();
    const std::string runtime = (m_directory / "runtime").string();
    // O_TRUNC gives every run an empty file, so list never reads the remains of an earlier
    // listing.
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A test that dies takes the session with it.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no signal would come, so the child leaves
        // by itself.
        if (::getppid() != parent) ::_exit(127);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
        ::setenv("GSETTINGS_BACKEND", "memory", 1);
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

std::string RealGnomeSession::list() const {
    // The same file serves each listing, so the tool must have ended before it is read.
    const fs::path output = m_directory / "list.txt";
    pid_t pid = spawn({kInhibit, "-l"}, output);
    ::waitpid(pid, nullptr, 0);
    return fileText(output);
}

bool RealGnomeSession::waitForList(bool (*done)(const std::string&, const std::string&), const std::string& appId) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string now = list();
        // The tool writes its warnings to the same file; a listing has none.
        if (now.find("WARNING") == std::string::npos && done(now, appId)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The tool keeps its inhibitor while the command it runs lasts, here at most 600 seconds, so one
// process stands for one inhibitor.
bool RealGnomeSession::hold(const std::string& appId, const std::string& reason, const std::string& what) {
    const pid_t pid = spawn({kInhibit, "--inhibit", what, "--reason", reason, "--app-id", appId, "sleep", "600"},
                            m_directory / ("holder-" + std::to_string(m_holders.size()) + ".log"));
    // Recorded before the wait, so the destructor stops the process even if the inhibitor never
    // shows up.
    m_holders.push_back({appId, pid});
    return waitForList(&lists, appId);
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
