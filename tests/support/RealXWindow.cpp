// RealXWindow (RealServices.h): an X server of its own with one window on it.
#include <unistd.h>

#include "ChildProcesses.h"
#include "RealServices.h"

namespace lullwick::testsupport {

using namespace children;

namespace {

// Starts Xvfb, then xev as a client of it, and polls xev's log until the id of its window can be
// cut out. Each program started through run gets the display found at construction and is kept by
// pid, and the destructor stops these clients before the server they draw on. A step that fails
// leaves its reason in m_unavailable.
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
        // The log is read while xev may still be writing it, so the id counts only once the comma
        // after it is there; until then the next poll tries again.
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

}  // namespace lullwick::testsupport
