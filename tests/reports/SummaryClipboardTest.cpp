#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Builders.h"
#include "base/Text.h"
#include "reports/Clipboards.h"

namespace lullwick {
namespace {

using testing::kUsEnglishUtc;
using testing::makeSnapshot;
using testing::thursdayMorning;

std::vector<std::string> linesOf(const std::string& report) {
    std::vector<std::string> lines;
    for (auto piece : text::splitLines(report)) lines.emplace_back(piece);
    return lines;
}

std::string capturedLine(Timestamp t) { return "Captured " + formatCompleteDateStandardTime(t, kUsEnglishUtc); }

TEST(SummaryClipboard, WorkedExampleLineByLine) {
    const auto snapshot = makeSnapshot({
        {215, "coreaudiod", "PreventUserIdleSystemSleep", "00:12:07", std::nullopt, "Created for PID: 812"},
        {4021, "caffeinate", "PreventUserIdleSystemSleep", "01:30:00", std::nullopt, "Created for PID: 3988"},
        {1502, "SlideDeck", "PreventUserIdleDisplaySleep", "00:00:41", "Presentation in progress", std::nullopt},
        {160, "WindowServer", "UserIsActive", "00:00:02", std::nullopt, std::nullopt},
    });
    const std::string report = SummaryClipboard::text(snapshot, {{812, "Safari"}}, kUsEnglishUtc);

    const std::vector<std::string> expected = {
        "Lullwick—Summary",
        capturedLine(thursdayMorning()),
        "",
        "Idle system sleep",
        "  • An audio device or routing session is active  (held 00:12:07)",
        "    coreaudiod (pid 215)—Keeping the Mac awake while otherwise idle.",
        "    Created for Safari (pid 812)",
        "    Check the “Created for” process. If it’s an audio routing tool you intentionally have running, "
        "this is expected; otherwise quit or pause the responsible app.",
        "  • The caffeinate tool is keeping your Mac awake  (held 01:30:00)",
        "    caffeinate (pid 4021)—Keeping the Mac awake while otherwise idle.",
        "    Created for pid 3988",
        "    Find the Terminal window that ran it and quit that session, or wait for its timer to fire "
        "(often a fixed number of seconds).",
        "  • Presentation in progress  (held 00:00:41)",
        "    SlideDeck (pid 1502)—Keeping the display from sleeping when otherwise idle.",
        "",
        "All system sleep",
        "  (not blocked)",
        "",
        "Display sleep",
        "  • Presentation in progress  (held 00:00:41)",
        "    SlideDeck (pid 1502)—Keeping the display from sleeping when otherwise idle.",
        "",  // the report ends with the line feed after the last line
    };
    const auto lines = linesOf(report);
    ASSERT_EQ(lines.size(), expected.size()) << report;
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;

    // The date line is the platform formatter's, and it really carries the pinned instant.
    EXPECT_TRUE(text::contains(lines[1], "December 17, 2026")) << lines[1];
    EXPECT_TRUE(text::contains(lines[1], "10:02:46")) << lines[1];
}

TEST(SummaryClipboard, DateFollowsTheGivenZone) {
    const auto snapshot = makeSnapshot({});
    const LocaleSettings tokyo{"en_US", "Asia/Tokyo"};
    const auto lines = linesOf(SummaryClipboard::text(snapshot, {}, tokyo));
    EXPECT_EQ(lines[1], "Captured " + formatCompleteDateStandardTime(thursdayMorning(), tokyo));
    EXPECT_TRUE(text::contains(lines[1], "7:02:46")) << lines[1];
}

TEST(SummaryClipboard, NoSnapshotIsOneLineWithoutLineFeed) {
    EXPECT_EQ(SummaryClipboard::text(std::nullopt, {{1, "x"}}, kUsEnglishUtc), "(no snapshot)");
}

TEST(SummaryClipboard, EmptySnapshotHasTwelveLines) {
    const auto snapshot = makeSnapshot({{160, "WindowServer", "UserIsActive"}});
    const std::string expected = "Lullwick—Summary\n" + capturedLine(thursdayMorning()) +
                                 "\n\n"
                                 "Idle system sleep\n  (not blocked)\n\n"
                                 "All system sleep\n  (not blocked)\n\n"
                                 "Display sleep\n  (not blocked)\n";
    EXPECT_EQ(SummaryClipboard::text(makeSnapshot({}), {}, kUsEnglishUtc), expected);
    // An assertion that blocks nothing does not appear at all.
    EXPECT_EQ(SummaryClipboard::text(snapshot, {}, kUsEnglishUtc), expected);
}

// The blocker block of one report: everything after the "Idle system sleep" title up to
// the next empty line.
std::vector<std::string> idleBlock(const AssertionsSnapshot& snapshot, const ResolvedNames& names) {
    const auto lines = linesOf(SummaryClipboard::text(snapshot, names, kUsEnglishUtc));
    std::vector<std::string> block;
    for (std::size_t i = 4; i < lines.size() && !lines[i].empty(); ++i) block.push_back(lines[i]);
    return block;
}

TEST(SummaryClipboard, BlockerLines) {
    struct Case {
        const char* name;
        testing::AssertionFields fields;
        ResolvedNames names;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"unresolved created-for pid",
         {77, "Worker", "PreventUserIdleSystemSleep", "00:00:05", "Doing work", "Created for PID: 812."},
         {},
         {"  • Doing work  (held 00:00:05)",
          "    Worker (pid 77)—Keeping the Mac awake while otherwise idle.", "    Created for pid 812"}},
        {"title from the created-for entry, but no call to action from it",
         {77, "Worker", "PreventUserIdleSystemSleep", "00:00:05", "Doing work", "Created for PID: 900"},
         {{900, "Spotify"}},
         {"  • Spotify is playing or holding a session  (held 00:00:05)",
          "    Worker (pid 77)—Keeping the Mac awake while otherwise idle.",
          "    Created for Spotify (pid 900)"}},
        {"call to action from the holder even when the created-for entry gives the title",
         {4021, "caffeinate", "PreventUserIdleSystemSleep", "00:00:07", std::nullopt, "Created for PID: 900"},
         {{900, "Spotify"}},
         {"  • Spotify is playing or holding a session  (held 00:00:07)",
          "    caffeinate (pid 4021)—Keeping the Mac awake while otherwise idle.",
          "    Created for Spotify (pid 900)",
          "    Find the Terminal window that ran it and quit that session, or wait for its timer to fire "
          "(often a fixed number of seconds)."}},
        {"held time copied raw",
         {5, "Worker", "PreventUserIdleSystemSleep", "00:00:07", "Doing work", std::nullopt},
         {},
         {"  • Doing work  (held 00:00:07)", "    Worker (pid 5)—Keeping the Mac awake while otherwise idle."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(idleBlock(makeSnapshot({c.fields}), c.names), c.expected);
    }
}

TEST(SummaryClipboard, SystemHolderIsListedOnceUnderIdleSleep) {
    const auto snapshot = makeSnapshot({
        {100, "Worker", "PreventUserIdleSystemSleep", "00:00:01", "Idle hold", std::nullopt},
        {100, "Worker", "PreventSystemSleep", "00:00:02", "System hold", std::nullopt},
    });
    const auto lines = linesOf(SummaryClipboard::text(snapshot, {}, kUsEnglishUtc));
    const std::string block = "  • System hold  (held 00:00:02)";
    const std::string description =
        "    Worker (pid 100)—Preventing all system sleep, including when plugged in. (Released on battery.)";
    const std::vector<std::string> expected = {
        "Idle system sleep", block, description, "", "All system sleep", block, description, "",
        "Display sleep",     block, description, ""};
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()), expected);
}

}  // namespace
}  // namespace lullwick
