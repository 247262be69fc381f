// lullwick-report's text reports: the Summary and Details of saved listings, the restart
// report, and the history of a saved power log.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LullwickReportFixture.h"
#include "base/Text.h"

namespace lullwick {
namespace {

namespace fs = std::filesystem;

TEST_F(LullwickReport, SummaryFromSavedListingUsesItsModificationTime) {
    const auto path = copyWithFixedMtime(kData / "worked-example.txt");
    const auto result = report({"summary", "--input", path});
    ASSERT_TRUE(result.launched());
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(result.standardOutput, capturedLine(kFixedMtime) + kWorkedExampleBody);
    // The environment really pinned US English and UTC for the program.
    EXPECT_TRUE(text::contains(result.standardOutput, "Captured Thursday, December 17, 2026 at 10:02:46"))
        << result.standardOutput;
}

TEST_F(LullwickReport, ALongSummaryIsWrittenWholeAndInOrder) {
    // Far more than one write's worth: the report goes out in pieces, which must join up
    // to exactly the rows of every entry, in listing order, with one final line feed.
    const std::string audio =
        "   pid 312(coreaudiod): [0x51] 00:42:10 PreventUserIdleSystemSleep named: \"audio output active\"\n"
        "\tCreated for PID: 1840.\n\tResources: audio-out\n";
    const std::string video = "   pid 1840(Player): [0x52] 00:42:09 PreventUserIdleDisplaySleep named: \"Video Wake Lock\"\n";
    const std::string audioRow =
        "  • An audio device or routing session is active  (held 00:42:10)\n"
        "    coreaudiod (pid 312)—Keeping the Mac awake while otherwise idle.\n"
        "    Created for pid 1840\n"
        "    Check the “Created for” process. If it’s an audio routing tool you intentionally have running, "
        "this is expected; otherwise quit or pause the responsible app.\n";
    const std::string videoRow =
        "  • Video Wake Lock  (held 00:42:09)\n"
        "    Player (pid 1840)—Keeping the display from sleeping when otherwise idle.\n";
    constexpr int kPairs = 2000;  // about 800 KB of report
    std::string listing = "Listed by owning process:\n";
    std::string idle;
    std::string display;
    for (int i = 0; i < kPairs; ++i) {
        listing += audio + video;
        idle += audioRow + videoRow;
        display += videoRow;
    }
    const auto result = report({"summary", "--input", write("long.txt", listing)});
    ASSERT_TRUE(result.launched());
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    const std::size_t bodyStart = result.standardOutput.find("\n\nIdle system sleep\n");
    ASSERT_NE(bodyStart, std::string::npos);
    EXPECT_EQ(result.standardOutput.substr(bodyStart + 1),
              "\nIdle system sleep\n" + idle + "\nAll system sleep\n  (not blocked)\n\nDisplay sleep\n" + display);
}

TEST_F(LullwickReport, SummaryFromStandardInputIsCapturedNow) {
    const auto before = std::chrono::system_clock::now();
    const auto result = m_runner.run(
        kShell, {"-c", "exec /usr/bin/env TZ=UTC LC_ALL=en_US.UTF-8 \"$0\" summary --input - < \"$1\"", kReport,
                 (kData / "worked-example.txt").string()});
    ASSERT_TRUE(result.launched());
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    const auto lines = text::splitLines(result.standardOutput);
    ASSERT_GT(lines.size(), 2u);
    // Now, to the second: either side of a second boundary is fine.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(before);
    const std::string date0 = formatCompleteDateStandardTime(seconds, {"en_US", "UTC"});
    const std::string date1 = formatCompleteDateStandardTime(seconds + std::chrono::seconds(1), {"en_US", "UTC"});
    const std::string date2 = formatCompleteDateStandardTime(seconds + std::chrono::seconds(2), {"en_US", "UTC"});
    const std::string captured(lines[1]);
    EXPECT_TRUE(captured == "Captured " + date0 || captured == "Captured " + date1 || captured == "Captured " + date2)
        << captured;
    const auto bodyStart = result.standardOutput.find('\n', result.standardOutput.find('\n') + 1) + 1;
    EXPECT_EQ(result.standardOutput.substr(bodyStart), kWorkedExampleBody);
}

std::string replaceAll(std::string s, std::string_view from, std::string_view to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
        s.replace(at, from.size(), to);
    }
    return s;
}

// One byte that is not UTF-8 in a process name: every blocker is still reported, the
// name carrying U+FFFD, in the Summary and in the Details alike.
TEST_F(LullwickReport, InvalidUtf8ListingKeepsItsBlockers) {
    std::ifstream in(kData / "worked-example.txt", std::ios::binary);
    const std::string listing{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_TRUE(text::contains(listing, "(Player)"));
    const auto path = write("bad.txt", replaceAll(listing, "(Player)", "(Pl\xff" "ayer)"));

    const auto summary = report({"summary", "--input", path});
    EXPECT_EQ(summary.exitStatus, 0) << summary.standardError;
    const auto bodyStart = summary.standardOutput.find('\n', summary.standardOutput.find('\n') + 1) + 1;
    EXPECT_EQ(summary.standardOutput.substr(bodyStart),
              replaceAll(kWorkedExampleBody, "Player (pid", "Pl\xef\xbf\xbd" "ayer (pid"));

    const auto details = report({"details", "--input", path, "--settings", path});
    EXPECT_EQ(details.exitStatus, 0) << details.standardError;
    const std::string decoded = replaceAll(listing, "(Player)", "(Pl\xef\xbf\xbd" "ayer)");
    EXPECT_EQ(details.standardOutput, "=== pmset -g assertions ===\n" + decoded + "\n=== pmset -g ===\n" + decoded);
}

TEST_F(LullwickReport, DetailsFromSavedListings) {
    const auto listing = write("assertions.txt", "Listed by owning process:\n   pid 1(x): [0x1] 00:00:01 Foo");
    const auto settings = write("settings.txt", "System-wide power settings:\n sleep  5 (sleep prevented by sharingd)");
    const auto result = report({"details", "--settings", settings, "--input", listing});
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(result.standardError, "");
    // Each part keeps its text; the program adds only the final line feed the report lacks.
    EXPECT_EQ(result.standardOutput,
              "=== pmset -g assertions ===\n"
              "Listed by owning process:\n   pid 1(x): [0x1] 00:00:01 Foo\n"
              "\n"
              "=== pmset -g ===\n"
              "System-wide power settings:\n sleep  5 (sleep prevented by sharingd)\n");

    const auto emptySettings = write("empty.txt", "");
    const auto withEmpty = report({"details", "--input", listing, "--settings", emptySettings});
    EXPECT_EQ(withEmpty.exitStatus, 0);
    EXPECT_TRUE(text::endsWith(withEmpty.standardOutput, "\n\n=== pmset -g ===\n(no output)\n"))
        << withEmpty.standardOutput;
}

TEST_F(LullwickReport, RestartPrintsTheRestartReport) {
    for (const auto& arguments : std::vector<std::vector<std::string>>{{"restart"}, {"restart", "--decode"}}) {
        SCOPED_TRACE(arguments.back());
        const auto result = report(arguments);
        EXPECT_EQ(result.exitStatus, 0) << result.standardError;
        const auto lines = text::splitLines(result.standardOutput);
        ASSERT_GE(lines.size(), 5u) << result.standardOutput;
        EXPECT_EQ(lines[0], "Lullwick — Restart analysis");
        EXPECT_TRUE(text::startsWith(lines[1], "Checked ")) << lines[1];
        EXPECT_EQ(lines[2], "");
        EXPECT_TRUE(text::startsWith(lines[3], "Found a likely cause") ||
                    text::startsWith(lines[3], "Nothing is conclusively") ||
                    text::startsWith(lines[3], "No obvious restart blocker") ||
                    // Linux, where this machine has no system bus to read.
                    text::startsWith(lines[3], "No restart blocker found in what could be read"))
            << lines[3];
        EXPECT_TRUE(text::endsWith(result.standardOutput, "\n")) << result.standardOutput;
        EXPECT_FALSE(text::endsWith(result.standardOutput, "\n\n")) << result.standardOutput;
    }
}

// A Mac's saved power log reads on any system, as a helpdesk is sent one: the story of
// the span asked for, in the Mac's words, as text and as JSON.
TEST_F(LullwickReport, HistoryOfASavedPowerLog) {
    const std::string log = write("pmset-log.txt",
        "2026-12-16 23:05:00 +0000 Sleep               \tEntering Sleep state due to 'Clamshell Sleep':TCPKeepAlive=active Using Batt (Charge:92%) 3 secs\n"
        "2026-12-17 06:52:08 +0000 Wake                \tWake from Deep Idle [CDNVA] : due to EC.LidOpen/Lid Open Using BATT (Charge:81%)\n");
    const auto text = report({"history", "--file", log, "--since", "2026-12-16 22:00", "--until", "2026-12-17 08:00"});
    EXPECT_EQ(text.exitStatus, 0) << text.standardError;
    EXPECT_EQ(text.standardOutput,
              "What happened while you were away\n"
              "From Wednesday, December 16, 2026 at 10:00\u202fPM to Thursday, December 17, 2026 at 8:00\u202fAM\n"
              "\n"
              "The Mac slept once, for 7 h 47 min.\n"
              "\n"
              "  Wed 11:05\u202fPM – Thu 6:52\u202fAM  Slept for 7 h 47 min (Clamshell Sleep); woke: the lid was opened.\n"
              "      2026-12-16 23:05:00 +0000 Sleep: Entering Sleep state due to 'Clamshell Sleep':TCPKeepAlive=active Using Batt (Charge:92%) 3 secs\n"
              "      2026-12-17 06:52:08 +0000 Wake: Wake from Deep Idle [CDNVA] : due to EC.LidOpen/Lid Open Using BATT (Charge:81%)\n"
              "\n"
              "The power log holds nothing before Wednesday, December 16, 2026 at 11:05\u202fPM.\n");
    const auto json = report({"history", "--file", log, "--since", "2026-12-16 22:00", "--until", "2026-12-17 08:00",
                              "--format", "json"});
    EXPECT_EQ(json.exitStatus, 0) << json.standardError;
    const Json document = parsedJson(json);
    EXPECT_EQ(document["report"], "history");
    EXPECT_EQ(document["origin"], "macOSPowerLog");
    EXPECT_EQ(document["source"], "pmset-log.txt");
    EXPECT_EQ(document["hosts"][0]["events"][0]["kind"], "slept");
    EXPECT_EQ(document["hosts"][0]["events"][0]["seconds"], 28028);
    const auto missing = report({"history", "--file", (m_dir / "nothing-here").string()});
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_EQ(missing.standardOutput, "");
    EXPECT_NE(missing.standardError, "");
}

}  // namespace
}  // namespace lullwick
