// KDE's list read from the real PowerDevil of Plasma 5.27, an inhibition added as an
// application adds one: what a KDE user's reading holds.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "linux/LinuxDesktopReader.h"
#include "linux/LinuxRows.h"
#include "support/LinuxBusFixture.h"
#include "support/RealServices.h"

namespace lullwick {
namespace {

using linuxdesktop::KdeShape;
using linuxdesktop::SourceId;
using linuxdesktop::SourceStatus;
using testsupport::LinuxBusFixture;

TEST(RealPowerDevilTest, ReadsAnInhibitionAsTheApplicationAddedIt) {
    LinuxBusFixture buses{{.logind = false, .gnome = false, .kde = LinuxBusFixture::Kde::none}};
    testsupport::RealLogind logind;
    if (logind.unavailable()) GTEST_SKIP() << *logind.unavailable();
    testsupport::RealPowerDevil kde;
    if (kde.unavailable()) GTEST_SKIP() << *kde.unavailable();

    ASSERT_TRUE(kde.hold("Photo backup", "Copying 40 GB to the NAS"));
    const linuxdesktop::LinuxReading reading = linuxbus::LinuxDesktopReader().read();
    EXPECT_EQ(reading.sources.at(2).id, SourceId::kdePowerDevil);
    EXPECT_EQ(reading.sources.at(2).state, SourceStatus::State::read) << reading.sources.at(2).detail;
    EXPECT_EQ(reading.kdeShape, KdeShape::plasma5);
    ASSERT_EQ(reading.kdeInhibitions.size(), 1u);
    EXPECT_EQ(reading.kdeInhibitions[0].app, "Photo backup");
    EXPECT_EQ(reading.kdeInhibitions[0].reason, "Copying 40 GB to the NAS");

    // Plasma 5.27 names no policy per row, but says that its list holds suspend only.
    EXPECT_EQ(reading.kdeHeldPolicies, 1u);
    const AssertionsSnapshot snapshot = linuxdesktop::classifyReading(reading);
    const std::vector<Assertion> idle = snapshot.blockers(SleepKind::idleSystem);
    ASSERT_EQ(idle.size(), 1u);
    EXPECT_EQ(idle[0].processName(), "Photo backup");
    EXPECT_FALSE(snapshot.isBlocked(SleepKind::display));
}

// VLC on Plasma asks to keep the screen on, which reaches PowerDevil as a screen
// inhibition; Plasma 5.27 holds suspend off for it too, as its HasInhibition says: alone
// in the list it is filed under both, for all that the list names no policy. With a
// suspend inhibition beside it, the list no longer says which row holds what: each is
// filed under both and says so.
TEST(RealPowerDevilTest, FilesPlasmaFiveRowsForWhatTheListHolds) {
    LinuxBusFixture buses{{.logind = false, .gnome = false, .kde = LinuxBusFixture::Kde::none}};
    testsupport::RealLogind logind;
    if (logind.unavailable()) GTEST_SKIP() << *logind.unavailable();
    testsupport::RealPowerDevil kde;
    if (kde.unavailable()) GTEST_SKIP() << *kde.unavailable();

    const auto kdeRows = [](const AssertionsSnapshot& snapshot) {
        std::vector<Assertion> rows;
        for (const Assertion& row : snapshot.assertions) {
            if (row.source() == "KDE power management") rows.push_back(row);
        }
        return rows;
    };
    ASSERT_TRUE(kde.hold("vlc", "Playing some media.", 4));
    linuxdesktop::LinuxReading reading = linuxbus::LinuxDesktopReader().read();
    EXPECT_EQ(reading.kdeHeldPolicies, 5u);
    AssertionsSnapshot snapshot = linuxdesktop::classifyReading(reading);
    std::vector<Assertion> rows = kdeRows(snapshot);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].title(), "VLC is playing media");
    EXPECT_TRUE(rows[0].blocks.has(SleepKind::display));
    EXPECT_TRUE(rows[0].blocks.has(SleepKind::idleSystem));
    EXPECT_EQ(rows[0].note().value_or("").find("doesn’t say what each"), std::string::npos);

    ASSERT_TRUE(kde.hold("Photo backup", "Copying 40 GB to the NAS", 1));
    reading = linuxbus::LinuxDesktopReader().read();
    EXPECT_EQ(reading.kdeHeldPolicies, 5u);
    snapshot = linuxdesktop::classifyReading(reading);
    rows = kdeRows(snapshot);
    ASSERT_EQ(rows.size(), 2u);
    for (const Assertion& row : rows) {
        SCOPED_TRACE(std::string(row.processName()));
        EXPECT_TRUE(row.blocks.has(SleepKind::idleSystem));
        EXPECT_TRUE(row.blocks.has(SleepKind::display));
        EXPECT_NE(row.note().value_or("").find("doesn’t say what each of its inhibitions holds off"), std::string::npos);
    }
}

// Inside a login session PowerDevil takes the power keys and the lid from logind, as on
// a Plasma desktop. That lock is the desktop acting on the keys itself: an expected
// helper that blocks no kind of sleep, named from its program, not its cut-off comm.
TEST(RealPowerDevilTest, ItsOwnKeyLockInASessionIsAnExpectedHelper) {
    LinuxBusFixture buses{{.logind = false, .gnome = false, .kde = LinuxBusFixture::Kde::none}};
    testsupport::RealLogind logind({{.id = "c1", .uid = 0}});
    if (logind.unavailable()) GTEST_SKIP() << *logind.unavailable();
    testsupport::RealPowerDevil kde(testsupport::RealPowerDevil::InSession{.id = "c1", .uid = 0});
    if (kde.unavailable()) GTEST_SKIP() << *kde.unavailable();

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (logind.list().find("PowerDevil") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_NE(logind.list().find("PowerDevil"), std::string::npos) << logind.list();

    const linuxdesktop::LinuxReading reading = linuxbus::LinuxDesktopReader().read();
    const AssertionsSnapshot snapshot = linuxdesktop::classifyReading(reading);
    const Assertion* keys = nullptr;
    for (const Assertion& a : snapshot.assertions) {
        if (a.source() == "logind" && a.type().find("handle-power-key") != std::string::npos) {
            keys = &a;
        }
    }
    ASSERT_NE(keys, nullptr) << logind.list();
    EXPECT_EQ(keys->type(), "handle-power-key:handle-suspend-key:handle-hibernate-key:handle-lid-switch");
    EXPECT_TRUE(keys->expectedHelper);
    for (SleepKind kind : {SleepKind::idleSystem, SleepKind::system, SleepKind::display}) {
        EXPECT_FALSE(keys->blocks.has(kind)) << static_cast<int>(kind);
    }
    // The row is named by the lock's holder; the command it names is the program's own,
    // not comm, which the kernel cuts at 15 bytes ("org_kde_powerde").
    EXPECT_EQ(keys->processName(), "PowerDevil");
    EXPECT_NE(keys->activity().find("process “org_kde_powerdevil”"), std::string::npos)
        << keys->activity();
}

}  // namespace
}  // namespace lullwick
