// StandInServiceManager (RealServices.h): a mock systemd on the system bus, for a
// suspend that logind goes through with nothing really suspended.
#include <cstdlib>

#include "ChildProcesses.h"
#include "RealServices.h"

namespace lullwick::testsupport {

using namespace children;

namespace {

// Puts a python3-dbusmock object on the system bus under systemd's name, teaches it StartUnit with
// a short script, and runs a listener for PrepareForSleep beside it. The mock and the listener
// append lines to text files in the fixture's folder, which the query methods parse anew on each
// call. Every StartUnit gets the same job path, and that job stays open until finishJob has the
// mock emit JobRemoved.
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

// The job path must stay the one StartUnit returns in the set-up script, as it is how the caller
// knows its own job. The signal names suspend.target whichever unit was started.
constexpr const char* kJobDone = R"py(
import dbus
manager = dbus.SystemBus().get_object('org.freedesktop.systemd1', '/org/freedesktop/systemd1')
dbus.Interface(manager, 'org.freedesktop.DBus.Mock').EmitSignal(
    'org.freedesktop.systemd1.Manager', 'JobRemoved', 'uoss',
    [dbus.UInt32(1), dbus.ObjectPath('/org/freedesktop/systemd1/job/1'), 'suspend.target', 'done'])
print('done')
)py";

// Line buffering puts each signal in the file as it comes, so a reader sees it at once. The
// "listening" line is written after the receiver is added, so that whoever waits for it misses no
// later signal.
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

}  // namespace

StandInServiceManager::StandInServiceManager() {
    if (m_directory.path().empty()) {
        m_unavailable = "cannot make a folder for the service manager";
        return;
    }
    m_manager = spawn({kPython, "-m", "dbusmock", "--system", "org.freedesktop.systemd1", "/org/freedesktop/systemd1",
                       "org.freedesktop.systemd1.Manager"},
                      m_directory / "manager.log", {{"PYTHONDONTWRITEBYTECODE", "1"}});
    // The mock needs a moment to take its name on the bus, and the script fails until then, so the
    // whole script is run again until it prints "ready".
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
        // Only the first space splits: "12.500000 suspend.target" gives 12.5 and "suspend.target".
        const std::size_t space = line.find(' ');
        if (space != std::string::npos) units.emplace_back(std::atof(line.substr(0, space).c_str()), line.substr(space + 1));
    }
    return units;
}

std::vector<std::pair<double, bool>> StandInServiceManager::prepareForSleep() const {
    std::vector<std::pair<double, bool>> signals;
    for (const std::string& line : linesOf(m_directory / "prepare.txt")) {
        const std::size_t space = line.find(' ');
        // The "listening" line has no space and is passed over here; "12.500000 1" gives 12.5 and
        // true.
        if (space != std::string::npos) signals.emplace_back(std::atof(line.substr(0, space).c_str()), line[space + 1] == '1');
    }
    return signals;
}

bool StandInServiceManager::finishJob() {
    // True says that the signal was sent, not that logind has acted on it yet.
    return output({kPython, "-c", kJobDone}, m_directory / "done.txt").find("done") != std::string::npos;
}

}  // namespace lullwick::testsupport
