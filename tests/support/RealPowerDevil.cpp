// RealPowerDevil (RealServices.h): KDE's PowerDevil on an X server of its own, with upowerd.
#include <unistd.h>

#include <chrono>
#include <thread>

#include "ChildProcesses.h"
#include "RealServices.h"

namespace lullwick::testsupport {

namespace fs = std::filesystem;
using namespace children;

namespace {

constexpr const char* kPowerDevil = "/usr/lib/x86_64-linux-gnu/libexec/org_kde_powerdevil";
constexpr const char* kUpower = "/usr/libexec/upowerd";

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

}  // namespace lullwick::testsupport
