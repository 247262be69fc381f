#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ProcessRunner.h"
#include "base/Text.h"
#include "support/LinuxBusFixture.h"
#include "support/RealServices.h"

namespace lullwick {
namespace {

using testsupport::LinuxBusFixture;

// lullwick-report as a user runs it, on private buses that the child finds through the
// exported addresses: the real logind and gnome-session where a reading is live.
class LinuxLiveReport : public ::testing::Test {
protected:
    ProcessResult report(const std::vector<std::string>& arguments) {
        std::vector<std::string> all = {"TZ=UTC", "LC_ALL=en_US.UTF-8", LULLWICK_REPORT_PATH};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return m_runner.run("/usr/bin/env", all);
    }

    LinuxBusFixture m_bus{{.logind = false, .gnome = false, .kde = LinuxBusFixture::Kde::none}};
    PosixProcessRunner m_runner;
};

// The real logind and gnome-session, with locks their own tools take.
TEST(LinuxLiveReportRealServices, SummaryAndDetailsReadTheDesktopsServices) {
    LinuxBusFixture buses{{.logind = false, .gnome = false, .kde = LinuxBusFixture::Kde::none}};
    testsupport::RealLogind logind;
    if (logind.unavailable()) GTEST_SKIP() << *logind.unavailable();
    testsupport::RealGnomeSession gnome;
    if (gnome.unavailable()) GTEST_SKIP() << *gnome.unavailable();
    ASSERT_GT(logind.hold("sleep", "NetworkManager", "NetworkManager needs to turn off networks", "delay"), 0);
    ASSERT_GT(logind.hold("shutdown:sleep", "PackageKit", "Package Update in Progress", "block"), 0);
    ASSERT_TRUE(gnome.hold("firefox", "video-playing", "idle"));
    PosixProcessRunner runner;
    const auto report = [&](const char* command) {
        return runner.run("/usr/bin/env", {"TZ=UTC", "LC_ALL=en_US.UTF-8", LULLWICK_REPORT_PATH, command});
    };

    const auto summary = report("summary");
    ASSERT_EQ(summary.exitStatus, 0) << summary.standardError;
    EXPECT_EQ(summary.standardError, "");
    const std::string& text = summary.standardOutput;
    EXPECT_TRUE(text::startsWith(text, "Lullwick—Summary\nCaptured ")) << text;
    EXPECT_TRUE(text::contains(text, "Currently blocking: idle system sleep, all system sleep, display sleep."))
        << text;
    EXPECT_TRUE(text::contains(text, "PackageKit (pid ")) << text;
    EXPECT_TRUE(text::contains(text, "—logind block lock on shutdown, sleep")) << text;
    EXPECT_TRUE(text::contains(text, "firefox—asks GNOME to hold off idle") ||
                text::contains(text, "Firefox—asks GNOME to hold off idle"))
        << text;
    EXPECT_TRUE(text::contains(text, "Expected helpers and other locks\n  • ")) << text;
    EXPECT_TRUE(text::contains(text, "Sources\n  logind: read\n  GNOME session: read\n  KDE power management: not running"))
        << text;

    const auto details = report("details");
    ASSERT_EQ(details.exitStatus, 0) << details.standardError;
    EXPECT_TRUE(text::startsWith(details.standardOutput, "=== logind inhibitor locks ===\nWHO ")) << details.standardOutput;
    EXPECT_TRUE(text::contains(details.standardOutput, "2 inhibitors listed.")) << details.standardOutput;
    EXPECT_TRUE(text::contains(details.standardOutput, "=== GNOME session inhibitors ===\nAPP ")) << details.standardOutput;
    // logind's own default, as it answers it.
    EXPECT_TRUE(text::contains(details.standardOutput, "InhibitDelayMaxUSec=5000000")) << details.standardOutput;
}

// With the real logind, a lock the real systemd-inhibit takes and then lets go.
TEST(LinuxLiveReportRealLogind, ALockReleasedBetweenTwoReadingsIsGone) {
    LinuxBusFixture buses{{.logind = false, .gnome = false, .kde = LinuxBusFixture::Kde::none}};
    testsupport::RealLogind logind;
    if (logind.unavailable()) GTEST_SKIP() << *logind.unavailable();
    PosixProcessRunner runner;
    const auto summary = [&] {
        return runner.run("/usr/bin/env", {"TZ=UTC", "LC_ALL=en_US.UTF-8", LULLWICK_REPORT_PATH, "summary"});
    };

    ASSERT_GT(logind.hold("sleep", "Nightly backup", "Copying files", "block"), 0) << logind.lastFailure();
    const auto first = summary();
    ASSERT_EQ(first.exitStatus, 0) << first.standardError;
    EXPECT_TRUE(text::contains(first.standardOutput, "Nightly backup (pid ")) << first.standardOutput;
    EXPECT_TRUE(text::contains(first.standardOutput, "“Copying files”")) << first.standardOutput;

    ASSERT_TRUE(logind.release("Nightly backup"));
    const auto second = summary();
    ASSERT_EQ(second.exitStatus, 0) << second.standardError;
    EXPECT_FALSE(text::contains(second.standardOutput, "Nightly backup")) << second.standardOutput;
    EXPECT_TRUE(text::contains(second.standardOutput, "Nothing the power services list is preventing this computer from sleeping."))
        << second.standardOutput;
}

TEST_F(LinuxLiveReport, ASavedMacListingKeepsTheMacWordsOnLinux) {
    const auto result = report({"summary", "--input", std::string(LULLWICK_TEST_DATA_DIR) + "/worked-example.txt"});
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_TRUE(text::contains(result.standardOutput, "coreaudiod (pid 312)—Keeping the Mac awake")) << result.standardOutput;
    EXPECT_FALSE(text::contains(result.standardOutput, "Sources")) << result.standardOutput;
}

}  // namespace
}  // namespace lullwick
