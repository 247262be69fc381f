/*
 * Starts programs as children whose output goes to a file, and learns what they did by reading
 * that file back. The pid that spawn returns is what stop later takes, while output waits itself
 * for a tool that ends on its own. startXvfb builds on these pieces, polling the log of the server
 * it spawned until a display number shows up in it.
 */
#include "ChildProcesses.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <system_error>

#include "base/Text.h"

namespace lullwick::testsupport {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder(const char* name) {
    std::string pattern = std::string("/tmp/lullwick-") + name + "-XXXXXX";
    // mkdtemp overwrites the six X's in place, so it needs a writable string. On failure m_path
    // stays empty, which the destructor checks for.
    if (::mkdtemp(pattern.data())) m_path = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    if (!m_path.empty()) fs::remove_all(m_path, ignored);
}

namespace children {

void stop(pid_t& pid) {
    // A pid of -1 would turn the kill below into kill(1), a signal to process 1, and 0 would
    // signal the test's own group.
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
    // Clearing the caller's pid makes a second stop do nothing, so a holder that was released can
    // be stopped again on clean-up.
    pid = -1;
}

std::string fileText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> linesOf(const fs::path& file) {
    std::vector<std::string> lines;
    const std::string whole = fileText(file);
    for (std::string_view line : text::splitLines(whole)) {
        if (!line.empty()) lines.emplace_back(line);
    }
    return lines;
}

pid_t spawn(const std::vector<std::string>& argv, const fs::path& output, const Environment& environment) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // The child's copies on 1 and 2 lose the close-on-exec flag through dup2, so they outlive
    // execv while this descriptor does not.
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the test died between fork and prctl, no death signal would ever come; a changed
        // parent pid shows that case.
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

std::string output(const std::vector<std::string>& argv, const fs::path& file, const Environment& environment) {
    const pid_t pid = spawn(argv, file, environment);
    ::waitpid(pid, nullptr, 0);
    return fileText(file);
}

// Xvfb writes the number it took on a line of its own. Two fixtures starting at once can
// pick the same free number, and the second then stops ("server already running"): it
// tries again.
std::string startXvfb(const ScratchFolder& directory, pid_t& xvfb, std::string& log) {
    std::string display;
    // Each attempt has a log of its own, and the pause after a failed one grows from 50 ms to 250
    // ms at the fifth.
    for (int attempt = 0; attempt < 5 && display.empty(); ++attempt) {
        const fs::path logPath = directory / ("xvfb-" + std::to_string(attempt) + ".log");
        xvfb = spawn({kXvfb, "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"}, logPath);
        const auto displayLine = [&] {
            const std::string written = fileText(logPath);
            for (std::string_view line : text::splitLines(written)) {
                // Server messages share this log, so only a line made wholly of digits counts:
                // "12" becomes ":12".
                if (!line.empty() && line.find_first_not_of("0123456789") == std::string_view::npos) return std::string(line);
            }
            return std::string();
        };
        bool ended = false;
        // The log is looked at first, and waitpid only while it has no number. Once waitpid has
        // reaped the server its pid may be reused, so `ended` keeps stop from signalling it below.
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

}  // namespace children
}  // namespace lullwick::testsupport
