// logind's locks read from the real systemd-logind, taken with the real systemd-inhibit:
// what every Linux user's reading starts from.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "RealLogindFixture.h"
#include "base/Text.h"
#include "linux/LinuxDesktopReader.h"
#include "linux/LinuxRows.h"
#include "model/SavedReading.h"
#include "support/LinuxBusFixture.h"
#include "support/RealServices.h"

namespace lullwick {
namespace {

using linuxdesktop::LogindInhibitor;
using testsupport::LinuxBusFixture;
using testsupport::RealLogind;

TEST_F(RealLogindTest, ReadsBlockAndDelayLocksAsSystemdInhibitTakesThem) {
    const pid_t backup = logind.hold("sleep:idle", "Photo backup", "Copying 40 GB to the NAS", "block");
    ASSERT_GT(backup, 0) << logind.lastFailure();
    ASSERT_GT(logind.hold("sleep", "Network helper", "Taking the network down", "delay"), 0);

    const linuxdesktop::LinuxReading reading = read();
    const LogindInhibitor* row = byWho(reading, "Photo backup");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->what, "sleep:idle");
    EXPECT_EQ(row->why, "Copying 40 GB to the NAS");
    EXPECT_EQ(row->mode, "block");
    EXPECT_EQ(row->pid, static_cast<std::uint32_t>(backup));
    EXPECT_EQ(reading.processes.at(row->pid).comm, "systemd-inhibit");

    // Filed: the command's lock blocks idle and all system sleep and keeps its own reason;
    // the delay lock is an expected helper.
    const AssertionsSnapshot snapshot = linuxdesktop::classifyReading(reading);
    const std::vector<Assertion> system = snapshot.blockers(SleepKind::system);
    ASSERT_EQ(system.size(), 1u);
    EXPECT_EQ(system[0].processName(), "Photo backup");
    EXPECT_EQ(system[0].reasonLine(), "“Copying 40 GB to the NAS”");
    bool helper = false;
    for (const Assertion& a : snapshot.assertions) helper = helper || (a.processName() == "Network helper" && a.expectedHelper);
    EXPECT_TRUE(helper);

    // Released, the lock is gone from the next reading.
    ASSERT_TRUE(logind.release("Photo backup"));
    EXPECT_EQ(byWho(read(), "Photo backup"), nullptr);
}

// What `systemd-inhibit --list` printed, with and without its legend, saved and opened,
// holds the locks the live reading has.
TEST_F(RealLogindTest, ItsOwnListingOpensAsTheSameLocks) {
    ASSERT_GT(logind.hold("sleep:idle", "Photo backup", "Copying 40 GB to the NAS", "block"), 0) << logind.lastFailure();
    ASSERT_GT(logind.hold("shutdown", "Nightly job", "Unknown reason", "delay"), 0);
    const linuxdesktop::LinuxReading live = read();
    for (const bool legend : {true, false}) {
        const std::string listing = logind.list(legend);
        SCOPED_TRACE(listing);
        const auto opened =
            savedreading::read(SavedFile{listing, Timestamp{}}, "inhibit.txt", savedreading::savedReaders());
        ASSERT_TRUE(opened) << opened.error().message;
        // Each lock as (who, pid, what, mode, why); the tool sorts its table, the bus does not.
        using Lock = std::tuple<std::string, Pid, std::string, std::string, std::string>;
        std::vector<Lock> saved;
        for (const Assertion& a : opened.value().snapshot.assertions) {
            saved.emplace_back(std::string(a.processName()), a.pid.value_or(0), std::string(a.type()), std::string(a.mode()),
                               std::string(a.namedReason().value_or("")));
        }
        std::vector<Lock> read;
        for (const LogindInhibitor& row : live.logindInhibitors) {
            read.emplace_back(row.who, static_cast<Pid>(row.pid), row.what, row.mode, row.why);
        }
        std::sort(saved.begin(), saved.end());
        std::sort(read.begin(), read.end());
        EXPECT_EQ(saved, read);
    }
}

// `systemd-inhibit --what=handle-lid-switch`, as people run it to keep a laptop going with
// the lid closed, and a kiosk's hold on the power key: logind itself counts them as no
// sleep lock (BlockInhibited names only the switch and the key), and neither is filed
// under any kind of sleep; each says what it changes, and since when.
TEST_F(RealLogindTest, LidAndKeyLocksBlockNoSleepAndSayWhatTheyChange) {
    ASSERT_GT(logind.hold("handle-lid-switch", "lid-open", "Keep running with the lid closed", "block"), 0)
        << logind.lastFailure();
    ASSERT_GT(logind.hold("handle-power-key", "kiosk", "Kiosk mode", "block"), 0) << logind.lastFailure();

    const linuxdesktop::LinuxReading reading = read();
    std::string blockInhibited;
    for (const auto& property : reading.logindProperties) {
        if (property.name == "BlockInhibited") blockInhibited = property.value;
    }
    EXPECT_EQ(blockInhibited, "handle-power-key:handle-lid-switch");

    const AssertionsSnapshot snapshot = linuxdesktop::classifyReading(reading);
    for (SleepKind kind : allSleepKinds) EXPECT_FALSE(snapshot.isBlocked(kind)) << kindTitle(kind);
    ASSERT_EQ(snapshot.nonBlockingAssertions().size(), 2u);
    for (const Assertion& row : snapshot.assertions) {
        SCOPED_TRACE(std::string(row.processName()));
        EXPECT_FALSE(row.expectedHelper);
        EXPECT_TRUE(text::contains(row.explanation().value_or(""), "It blocks no kind of sleep"));
        // Taken a moment ago, by logind's own record of it.
        EXPECT_TRUE(text::startsWith(row.timeHeld(), "00:00:0")) << row.timeHeld();
        EXPECT_EQ(row.note(), std::nullopt);
        const std::string_view title = row.processName() == "lid-open"
                                           ? "Closing the lid won’t put the computer to sleep"
                                           : "Pressing the power key is left to kiosk";
        EXPECT_EQ(row.title(), title);
    }
}

// A program that takes its lock and forks away from the process that took it (as a
// daemon does) leaves logind a pid that has ended; the lock lives on in the child that
// kept its reference. No packaged program does this on its own here, so a small
// stand-in does exactly that over the real bus: it asks logind for the lock, forks, and
// its first process ends.
TEST_F(RealLogindTest, ALockWhoseTakerForkedAwayNamesTheProcessThatKeptIt) {
    constexpr const char* kForksAway = R"(
import os, time, dbus
manager = dbus.Interface(dbus.SystemBus().get_object("org.freedesktop.login1", "/org/freedesktop/login1"),
                         "org.freedesktop.login1.Manager")
lock = manager.Inhibit("sleep", "backup-tool", "Copying 40 GB to the NAS", "block").take()
if os.fork() == 0:
    print(os.getpid(), flush=True)
    time.sleep(600)
)";
    const std::filesystem::path log = std::filesystem::temp_directory_path() / ("forks-away-" + std::to_string(::getpid()));
    const pid_t starter = logind.runInside({"/usr/bin/python3", "-c", kForksAway}, log.filename());
    ASSERT_GT(starter, 0);
    ASSERT_EQ(::waitpid(starter, nullptr, 0), starter);  // the starter ends, reaped as a shell would
    std::string kept;
    for (int i = 0; i < 500 && kept.empty(); ++i) {
        kept = logind.logOf(log.filename());
        if (kept.empty()) ::usleep(10000);
    }
    // Its pid, or what it said instead when it could not take the lock.
    ASSERT_TRUE(!kept.empty() && std::isdigit(static_cast<unsigned char>(kept[0]))) << kept;
    const std::uint32_t daemon = static_cast<std::uint32_t>(std::stoul(kept));

    const linuxdesktop::LinuxReading reading = read();
    const LogindInhibitor* row = byWho(reading, "backup-tool");
    ASSERT_NE(row, nullptr) << logind.list();
    EXPECT_EQ(row->pid, static_cast<std::uint32_t>(starter));  // what logind recorded
    const AssertionsSnapshot snapshot = linuxdesktop::classifyReading(reading);
    const std::vector<Assertion> system = snapshot.blockers(SleepKind::system);
    ASSERT_EQ(system.size(), 1u);
    EXPECT_EQ(system[0].pid, static_cast<Pid>(daemon));
    EXPECT_EQ(system[0].note(), "logind lists pid " + std::to_string(starter) +
                                    " for this lock, which has ended; python3 (pid " + std::to_string(daemon) +
                                    ") kept the lock and holds it now.");
    EXPECT_FALSE(system[0].timeHeld().empty());
    EXPECT_FALSE(text::contains(system[0].processLineRest(), "pid " + std::to_string(starter)))
        << system[0].processLineRest();
}

}  // namespace

// Another user's lock, taken as that user through the real polkitd (with a rule of the
// test's own that allows it): filed with the user's name and what overriding it asks.
TEST(RealLogindOtherUser, AnotherUsersLockSaysWhoseItIs) {
    LinuxBusFixture buses{{.logind = false, .gnome = false, .kde = LinuxBusFixture::Kde::none}};
    // Other users (polkitd runs as its own) may reach the buses' sockets, as on a real
    // system, but not list the folder.
    std::filesystem::permissions(buses.directory(), std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                                        std::filesystem::perms::others_exec);
    RealLogind logind({}, RealLogind::Polkit::allowLocks);
    if (logind.unavailable()) GTEST_SKIP() << *logind.unavailable();
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "no user nobody here";
    struct Case {
        const char* what;
        const char* who;
        const char* note;
    };
    const std::vector<Case> cases{
        {"sleep", "Render queue", "Held by another user (nobody): suspending will ask for a password."},
        {"shutdown", "Database backup", "Held by another user (nobody): restarting will ask for a password."},
    };
    for (const Case& c : cases) {
        ASSERT_GT(logind.holdAs(nobody->pw_uid, c.what, c.who, "Working overnight", "block"), 0) << logind.lastFailure();
    }

    const linuxdesktop::LinuxReading reading = linuxbus::LinuxDesktopReader(options(logind)).read();
    const AssertionsSnapshot snapshot = linuxdesktop::classifyReading(reading);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        const LogindInhibitor* row = nullptr;
        for (const LogindInhibitor& lock : reading.logindInhibitors) {
            if (lock.who == c.who) row = &lock;
        }
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->uid, nobody->pw_uid);
        bool filed = false;
        for (const Assertion& a : snapshot.assertions) {
            if (a.processName() != c.who) continue;
            filed = true;
            ASSERT_TRUE(a.note().has_value());
            EXPECT_EQ(*a.note(), c.note);
            EXPECT_FALSE(a.timeHeld().empty());
        }
        EXPECT_TRUE(filed);
    }
}

}  // namespace lullwick
