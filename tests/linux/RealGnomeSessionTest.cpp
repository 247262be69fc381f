// The GNOME list read from the real gnome-session, its inhibitors taken with the real
// gnome-session-inhibit: what GNOME users meet, not a stand-in written from its manual.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <string>
#include <vector>

#include "linux/LinuxDesktopReader.h"
#include "linux/LinuxRows.h"
#include "model/SavedReading.h"
#include "support/LinuxBusFixture.h"
#include "support/RealServices.h"

namespace lullwick {
namespace {

using linuxdesktop::GnomeInhibitor;
using linuxdesktop::SourceId;
using linuxdesktop::SourceStatus;
using testsupport::LinuxBusFixture;
using testsupport::RealGnomeSession;

class RealGnome : public ::testing::Test {
protected:
    void SetUp() override {
        if (gnome.unavailable()) GTEST_SKIP() << *gnome.unavailable();
    }

    // The GNOME list as Lullwick reads it, in a fixed order: gnome-session lists its
    // inhibitors in no particular one.
    std::vector<GnomeInhibitor> gnomeList() const {
        const linuxdesktop::LinuxReading reading = linuxbus::LinuxDesktopReader().read();
        for (const SourceStatus& status : reading.sources) {
            if (status.id == SourceId::gnomeSession) {
                EXPECT_EQ(status.state, SourceStatus::State::read) << status.detail;
            }
        }
        std::vector<GnomeInhibitor> rows = reading.gnomeInhibitors;
        for (GnomeInhibitor& row : rows) row.objectPath.clear();  // cookies are random
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.appId < b.appId; });
        return rows;
    }

    // Only the buses: gnome-session itself is the real one.
    LinuxBusFixture buses{{.logind = false, .gnome = false, .kde = LinuxBusFixture::Kde::none}};
    RealGnomeSession gnome;
};

TEST_F(RealGnome, ReadsEachInhibitorWithItsReasonAndFlags) {
    ASSERT_TRUE(gnome.hold("org.example.Backup", "Copying 40 GB: to the NAS (x)", "idle:suspend"));
    ASSERT_TRUE(gnome.hold("org.gnome.TextEditor", "There are unsaved documents", "logout"));
    const std::vector<GnomeInhibitor> rows = gnomeList();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].appId, "org.example.Backup");
    EXPECT_EQ(rows[0].reason, "Copying 40 GB: to the NAS (x)");
    EXPECT_EQ(rows[0].flags, 4u | 8u);
    EXPECT_EQ(rows[1].appId, "org.gnome.TextEditor");
    EXPECT_EQ(rows[1].flags, 1u);

    // Released, it is gone from the next reading.
    ASSERT_TRUE(gnome.release("org.example.Backup"));
    const std::vector<GnomeInhibitor> after = gnomeList();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].appId, "org.gnome.TextEditor");
}

// What `gnome-session-inhibit -l` printed, saved and opened, holds the rows the live
// reading has.
TEST_F(RealGnome, ItsOwnListingOpensAsTheSameRows) {
    ASSERT_TRUE(gnome.hold("org.example.Backup", "Copying 40 GB: to the NAS (x)", "idle:suspend"));
    ASSERT_TRUE(gnome.hold("org.gnome.TextEditor", "There are unsaved documents", "logout"));
    const std::string listing = gnome.list();
    const auto opened =
        savedreading::read(SavedFile{listing, Timestamp{}}, "gnome.txt", savedreading::savedReaders());
    ASSERT_TRUE(opened) << opened.error().message << "\n" << listing;
    std::vector<std::pair<std::string, std::string>> saved;
    for (const Assertion& row : opened.value().snapshot.assertions) {
        saved.emplace_back(std::string(row.processName()), std::string(row.namedReason().value_or("")));
    }
    std::sort(saved.begin(), saved.end());
    std::vector<std::pair<std::string, std::string>> live;
    for (const GnomeInhibitor& row : gnomeList()) live.emplace_back(row.appId, row.reason);
    EXPECT_EQ(saved, live);

    ASSERT_TRUE(gnome.release("org.example.Backup"));
    ASSERT_TRUE(gnome.release("org.gnome.TextEditor"));
    const auto none = savedreading::read(SavedFile{gnome.list(), Timestamp{}}, "none.txt", savedreading::savedReaders());
    ASSERT_TRUE(none) << none.error().message;
    EXPECT_TRUE(none.value().snapshot.assertions.empty());
}

}  // namespace
}  // namespace lullwick

namespace lullwick {
namespace {

// gnome-session copies a suspend inhibitor into one logind lock of its own; with both
// read, that copy is not counted again beside the application it stands for.
TEST(RealGnomeWithLogind, TheSessionsMirrorLockIsNotASecondBlocker) {
    LinuxBusFixture buses{{.logind = false, .gnome = false, .kde = LinuxBusFixture::Kde::none}};
    testsupport::RealLogind logind;
    if (logind.unavailable()) GTEST_SKIP() << *logind.unavailable();
    RealGnomeSession gnome;
    if (gnome.unavailable()) GTEST_SKIP() << *gnome.unavailable();

    ASSERT_TRUE(gnome.hold("org.example.Backup", "Copying 40 GB to the NAS", "idle:suspend"));
    // The mirror shows up in logind's list once gnome-session has taken it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (logind.list().find("user session inhibited") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(logind.list().find("user session inhibited"), std::string::npos) << logind.list();

    const linuxdesktop::LinuxReading reading = linuxbus::LinuxDesktopReader().read();
    const AssertionsSnapshot snapshot = linuxdesktop::classifyReading(reading);
    const std::vector<Assertion> system = snapshot.blockers(SleepKind::system);
    ASSERT_EQ(system.size(), 1u) << logind.list();
    EXPECT_EQ(system[0].processName(), "org.example.Backup");
}

}  // namespace
}  // namespace lullwick
