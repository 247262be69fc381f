#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ProcessRunner.h"
#include "base/Text.h"
#include "support/LinuxBusFixture.h"

namespace lullwick {
namespace {

using testsupport::LinuxBusFixture;

// lullwick-report as a user runs it, against a private desktop: logind, GNOME and KDE
// mocked on real buses that the child finds through the exported addresses.
class LinuxLiveReport : public ::testing::Test {
protected:
    ProcessResult report(const std::vector<std::string>& arguments) {
        std::vector<std::string> all = {"TZ=UTC", "LC_ALL=en_US.UTF-8", LULLWICK_REPORT_PATH};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return m_runner.run("/usr/bin/env", all);
    }

    LinuxBusFixture m_bus{{.logind = true, .gnome = true, .kde = LinuxBusFixture::Kde::none}};
    PosixProcessRunner m_runner;
};

TEST_F(LinuxLiveReport, SummaryAndDetailsReadTheDesktopsServices) {
    m_bus.setLogindInhibitors({
        {"sleep", "NetworkManager", "NetworkManager needs to turn off networks", "delay", 0, 812},
        {"shutdown:sleep", "PackageKit", "Package Update in Progress", "block", 0, 2231},
    });
    m_bus.addGnomeInhibitor("firefox", "video-playing", 8);
    m_bus.setLogindProperty("InhibitDelayMaxUSec", std::uint64_t{5000000});

    const auto summary = report({"summary"});
    ASSERT_EQ(summary.exitStatus, 0) << summary.standardError;
    EXPECT_EQ(summary.standardError, "");
    const std::string& text = summary.standardOutput;
    EXPECT_TRUE(text::startsWith(text, "Lullwick—Summary\nCaptured ")) << text;
    EXPECT_TRUE(text::contains(text, "Currently blocking: idle system sleep, all system sleep, display sleep."))
        << text;
    EXPECT_TRUE(text::contains(text, "PackageKit (pid 2231)—logind block lock on shutdown, sleep")) << text;
    EXPECT_TRUE(text::contains(text, "firefox—asks GNOME to hold off idle") ||
                text::contains(text, "Firefox—asks GNOME to hold off idle"))
        << text;
    EXPECT_TRUE(text::contains(text, "Expected helpers and other locks\n  • ")) << text;
    EXPECT_TRUE(text::contains(text, "Sources\n  logind: read\n  GNOME session: read\n  KDE power management: not running"))
        << text;

    const auto details = report({"details"});
    ASSERT_EQ(details.exitStatus, 0) << details.standardError;
    EXPECT_TRUE(text::startsWith(details.standardOutput, "=== logind inhibitor locks ===\nWHO ")) << details.standardOutput;
    EXPECT_TRUE(text::contains(details.standardOutput, "2 inhibitors listed.")) << details.standardOutput;
    EXPECT_TRUE(text::contains(details.standardOutput, "=== GNOME session inhibitors ===\nAPP ")) << details.standardOutput;
    EXPECT_TRUE(text::contains(details.standardOutput, "InhibitDelayMaxUSec=5000000")) << details.standardOutput;
}

TEST_F(LinuxLiveReport, ALockReleasedBetweenTwoReadingsIsGone) {
    m_bus.setLogindInhibitors({{"sleep", "backup", "Nightly backup", "block", 1000, 4242}});
    const auto first = report({"summary"});
    ASSERT_EQ(first.exitStatus, 0) << first.standardError;
    EXPECT_TRUE(text::contains(first.standardOutput, "Nightly backup")) << first.standardOutput;

    m_bus.setLogindInhibitors({});
    const auto second = report({"summary"});
    ASSERT_EQ(second.exitStatus, 0) << second.standardError;
    EXPECT_FALSE(text::contains(second.standardOutput, "Nightly backup")) << second.standardOutput;
    EXPECT_TRUE(text::contains(second.standardOutput, "Nothing is preventing this computer from sleeping."));
}

TEST_F(LinuxLiveReport, ASavedMacListingKeepsTheMacWordsOnLinux) {
    const auto result = report({"summary", "--input", std::string(LULLWICK_TEST_DATA_DIR) + "/worked-example.txt"});
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_TRUE(text::contains(result.standardOutput, "coreaudiod (pid 312)—Keeping the Mac awake")) << result.standardOutput;
    EXPECT_FALSE(text::contains(result.standardOutput, "Sources")) << result.standardOutput;
}

}  // namespace
}  // namespace lullwick
