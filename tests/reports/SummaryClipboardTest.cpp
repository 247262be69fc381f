#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Builders.h"
#include "base/Text.h"
#include "reports/Clipboards.h"

// The rules of the Summary report's lines; whole reports are golden files
// (tests/golden/mac/created-for, system-holder, nothing-blocks, …).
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

// The blocker block of one report: everything after the "Idle system sleep" title up to
// the next empty line.
std::vector<std::string> idleBlock(const AssertionsSnapshot& snapshot, const ResolvedNames& names) {
    const auto lines = linesOf(SummaryClipboard::text(snapshot, names, kUsEnglishUtc));
    std::vector<std::string> block;
    for (std::size_t i = 4; i < lines.size() && !lines[i].empty(); ++i) block.push_back(lines[i]);
    return block;
}

TEST(SummaryClipboard, BlockerLines) {
    constexpr const char* idle = "\u2014Keeping the Mac awake while otherwise idle.";
    const testing::RowFields worker{.blocks = testing::kIdle, .pid = 77, .processName = "Worker",
                                    .timeHeld = "00:00:05", .title = "Doing work", .activity = idle};
    const auto createdFor = [](testing::RowFields row, Pid pid) {
        row.createdForPID = pid;
        return row;
    };
    const testing::RowFields caffeinate{.blocks = testing::kIdle, .pid = 4021, .createdForPID = 900,
                                  .processName = "caffeinate", .timeHeld = "00:00:07",
                                  .title = "The caffeinate tool is keeping your Mac awake", .activity = idle,
                                  .callToAction = "Find the Terminal window that ran it and quit that session, or "
                                                  "wait for its timer to fire (often a fixed number of seconds)."};
    testing::RowFields heldLonger = worker;
    heldLonger.pid = 5;
    heldLonger.timeHeld = "00:00:07";
    struct Case {
        const char* name;
        testing::RowFields fields;
        ResolvedNames names;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"unresolved created-for pid", createdFor(worker, 812), {},
         {"  • Doing work  (held 00:00:05)",
          "    Worker (pid 77)—Keeping the Mac awake while otherwise idle.", "    Created for pid 812"}},
        {"title from the created-for entry, but no call to action from it", createdFor(worker, 900),
         {{900, "Spotify"}},
         {"  • Spotify is playing or holding a session  (held 00:00:05)",
          "    Worker (pid 77)—Keeping the Mac awake while otherwise idle.",
          "    Created for Spotify (pid 900)"}},
        {"call to action from the holder even when the created-for entry gives the title", caffeinate,
         {{900, "Spotify"}},
         {"  • Spotify is playing or holding a session  (held 00:00:07)",
          "    caffeinate (pid 4021)—Keeping the Mac awake while otherwise idle.",
          "    Created for Spotify (pid 900)",
          "    Find the Terminal window that ran it and quit that session, or wait for its timer to fire "
          "(often a fixed number of seconds)."}},
        {"held time copied raw", heldLonger, {},
         {"  • Doing work  (held 00:00:07)", "    Worker (pid 5)—Keeping the Mac awake while otherwise idle."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(idleBlock(makeSnapshot({c.fields}), c.names), c.expected);
    }
}

}  // namespace
}  // namespace lullwick
