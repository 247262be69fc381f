// The window's history switch against a user manager on a private session bus
// (python3-dbusmock as org.freedesktop.systemd1): the calls `systemctl --user enable
// --now` and `disable --now` make, in their order, and the state read back.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "base/Text.h"
#include "linux/LinuxHistorySwitch.h"
#include "support/LinuxBusFixture.h"

extern char** environ;

namespace lullwick {
namespace {

using namespace std::chrono_literals;

constexpr const char* kPython = "/usr/bin/python3";

// The user manager's methods; starting the unit makes it active, stopping it inactive.
constexpr const char* kSetUp = R"py(
import dbus
bus = dbus.SessionBus()
mock = dbus.Interface(bus.get_object('org.freedesktop.systemd1', '/org/freedesktop/systemd1'), 'org.freedesktop.DBus.Mock')
unit = '/org/freedesktop/systemd1/unit/lullwick_2drecord_2eservice'
mock.AddObject(unit, 'org.freedesktop.systemd1.Unit', {'ActiveState': 'inactive'}, [])
def state(value):
    return "get_object(%r).Set('org.freedesktop.systemd1.Unit', 'ActiveState', %r)\n" % (unit, value)
job = "ret = dbus.ObjectPath('/org/freedesktop/systemd1/job/1')"
mock.AddMethods('org.freedesktop.systemd1.Manager', [
    ('GetUnitFileState', 's', 's', "ret = 'disabled' if args[0] == 'lullwick-record.service' else "
                                   "(_ for _ in ()).throw(dbus.exceptions.DBusException('No such file', "
                                   "name='org.freedesktop.DBus.Error.FileNotFound'))"),
    ('LoadUnit', 's', 'o', "ret = dbus.ObjectPath(%r)" % unit),
    ('EnableUnitFiles', 'asbb', 'ba(sss)', "ret = (True, [])"),
    ('DisableUnitFiles', 'asb', 'a(sss)', "ret = []"),
    ('Reload', '', '', ''),
    ('StartUnit', 'ss', 'o', state('active') + job),
    ('StopUnit', 'ss', 'o', state('inactive') + job),
])
print('ready')
)py";

constexpr const char* kCalls = R"py(
import dbus
mock = dbus.Interface(dbus.SessionBus().get_object('org.freedesktop.systemd1', '/org/freedesktop/systemd1'),
                      'org.freedesktop.DBus.Mock')
for stamp, member, args in mock.GetCalls():
    if member in ('EnableUnitFiles', 'DisableUnitFiles', 'Reload', 'StartUnit', 'StopUnit'):
        print(member, ' '.join(str(a if not isinstance(a, dbus.Array) else list(map(str, a))) for a in args))
)py";

std::string run(const std::vector<std::string>& argv) {
    std::string command;
    for (const std::string& arg : argv) {
        std::string quoted;
        for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += "'" + quoted + "' ";
    }
    command += "2>&1";
    FILE* out = ::popen(command.c_str(), "r");
    std::string text;
    char buffer[4096];
    for (std::size_t n; out && (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
    if (out) ::pclose(out);
    return text;
}

class LinuxHistorySwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<std::string> args = {kPython, "-m", "dbusmock", "org.freedesktop.systemd1", "/org/freedesktop/systemd1",
                                         "org.freedesktop.systemd1.Manager"};
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        ASSERT_EQ(::posix_spawn(&m_manager, kPython, nullptr, nullptr, argv.data(), environ), 0);
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (run({kPython, "-c", kSetUp}).find("ready") == std::string::npos) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the stand-in user manager did not come up";
            std::this_thread::sleep_for(50ms);
        }
    }
    void TearDown() override {
        if (m_manager > 0) {
            ::kill(m_manager, SIGTERM);
            ::waitpid(m_manager, nullptr, 0);
        }
    }
    std::string calls() const { return run({kPython, "-c", kCalls}); }

    testsupport::LinuxBusFixture m_buses{{.logind = false, .gnome = false, .kde = testsupport::LinuxBusFixture::Kde::none}};
    pid_t m_manager = -1;
};

TEST_F(LinuxHistorySwitchTest, TurnsTheUnitOnAndOffAsSystemctlDoesAndSaysWhichItIs) {
    linuxrecord::LinuxHistorySwitch history;
    HistorySwitchState state = history.state();
    ASSERT_TRUE(state.available);
    EXPECT_FALSE(state.on);
    EXPECT_EQ(state.action, "Keep a History");
    EXPECT_TRUE(text::startsWith(state.text, "Lullwick can keep a history")) << state.text;

    EXPECT_EQ(history.turn(true), std::nullopt);
    state = history.state();
    EXPECT_TRUE(state.on);
    EXPECT_EQ(state.action, "Stop Keeping a History");
    EXPECT_EQ(calls(), "EnableUnitFiles ['lullwick-record.service'] 0 0\n"
                       "Reload \n"
                       "StartUnit lullwick-record.service replace\n");

    EXPECT_EQ(history.turn(false), std::nullopt);
    EXPECT_FALSE(history.state().on);
    EXPECT_TRUE(text::endsWith(calls(), "StopUnit lullwick-record.service replace\n"
                                        "DisableUnitFiles ['lullwick-record.service'] 0\n"
                                        "Reload \n"))
        << calls();
}

TEST_F(LinuxHistorySwitchTest, OffersNothingWhereTheUnitIsNotInstalledAndSaysWhyATurnFailed) {
    linuxrecord::LinuxHistorySwitch missing("no-such.service");
    EXPECT_FALSE(missing.state().available);

    m_buses.stopSessionBus();
    linuxrecord::LinuxHistorySwitch history;
    EXPECT_FALSE(history.state().available);
    const auto problem = history.turn(true);
    ASSERT_TRUE(problem);
    EXPECT_TRUE(text::startsWith(*problem, "Couldn\u2019t change the history service: ")) << *problem;
}

}  // namespace
}  // namespace lullwick
