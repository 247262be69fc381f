// RealNotificationDaemon (RealServices.h): dunst on an X server of its own, writing down
// what it receives.
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "ChildProcesses.h"
#include "RealServices.h"
#include "base/Text.h"

namespace lullwick::testsupport {

namespace fs = std::filesystem;
using namespace children;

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

}  // namespace lullwick::testsupport
