#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../linux/ReadingBuilders.h"
#include "Builders.h"
#include "linux/LinuxRows.h"
#include "linux/LinuxWords.h"
#include "base/Text.h"
#include "reports/Clipboards.h"
#include "reports/RestartPresentation.h"

namespace lullwick {
namespace {

using namespace testing;

// The report's blocks by their heading line: the lines under each heading up to the
// blank line that ends it.
std::map<std::string, std::vector<std::string>> blocksOf(const std::string& report) {
    // An empty heading means the next non-blank line opens a block, so the report's own title line
    // becomes a heading too, with the lines below it as its block.
    std::map<std::string, std::vector<std::string>> blocks;
    std::string heading;
    for (std::string_view line : text::splitLines(report)) {
        if (line.empty()) {
            heading.clear();
        } else if (heading.empty()) {
            heading = std::string(line);
            // Indexing creates the entry at once, so a heading with nothing under it is still
            // found by at(). If a heading came twice, the lines of both blocks would be joined
            // under one key.
            blocks[heading];
        } else {
            blocks[heading].emplace_back(line);
        }
    }
    return blocks;
}

bool mentions(const std::vector<std::string>& lines, std::string_view needle) {
    for (const std::string& line : lines) {
        if (text::contains(line, needle)) return true;
    }
    return false;
}

TEST(LinuxSummaryClipboard, FilesEachHolderUnderItsKindsAndNamesTheSources) {
    const AssertionsSnapshot snapshot = linuxdesktop::classifyReading(gnomeLaptop());
    const std::string report = SummaryClipboard::text(snapshot, {}, kUsEnglishUtc);
    const auto lines = text::splitLines(report);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Lullwick—Summary");
    EXPECT_EQ(lines[1], "Captured " + formatCompleteDateStandardTime(readingTime(), kUsEnglishUtc));
    EXPECT_EQ(lines[2], "Currently blocking: idle system sleep, all system sleep, display sleep.");

    const auto blocks = blocksOf(report);
    const std::string update = "PackageKit (pid 2231)—logind block lock on shutdown, sleep, process “packagekitd”";
    const std::string firefox = "Firefox—asks GNOME to hold off idle";
    EXPECT_TRUE(mentions(blocks.at("Idle system sleep"), update));
    EXPECT_TRUE(mentions(blocks.at("All system sleep"), update));
    EXPECT_FALSE(mentions(blocks.at("Display sleep"), update));
    EXPECT_TRUE(mentions(blocks.at("Idle system sleep"), firefox));
    EXPECT_TRUE(mentions(blocks.at("Display sleep"), firefox));
    EXPECT_TRUE(mentions(blocks.at("All system sleep"), "Held by root: suspending will ask for a password."));

    // Helpers are set apart; the desktop's key handler is named by its command.
    const auto& helpers = blocks.at("Expected helpers and other locks");
    EXPECT_TRUE(mentions(helpers, "NetworkManager (pid 812)—logind delay lock on sleep"));
    EXPECT_TRUE(mentions(helpers, "GNOME Shell (pid 1710)—logind delay lock on sleep, process “gnome-shell”"));
    EXPECT_TRUE(mentions(helpers, "gsd-media-keys (pid 1822)—logind block lock on the power key"));
    // gnome-session's mirror of the Firefox row is gone: its holder came from the GNOME list.
    EXPECT_FALSE(text::contains(report, "user session inhibited"));
    // Since when, where logind's record says: the Firefox row, from GNOME, has none.
    EXPECT_TRUE(text::contains(report, "  • A package update is in progress  (held 01:02:03)\n"));
    EXPECT_TRUE(text::contains(report, "  • Firefox is playing a video\n"));

    EXPECT_EQ(blocks.at("Sources"), (std::vector<std::string>{"  logind: read", "  GNOME session: read",
                                                              "  KDE power management: not running"}));
}

TEST(LinuxSummaryClipboard, NothingHeldReadsAsClearForThisComputer) {
    const AssertionsSnapshot snapshot = linuxdesktop::classifyReading(baseReading());
    const std::string report = SummaryClipboard::text(snapshot, {}, kUsEnglishUtc);
    // An all-clear of what the services list, naming what no service lists, which a user
    // would otherwise take for nothing at all.
    EXPECT_TRUE(text::contains(report, "\nNothing the power services list is preventing this computer from sleeping. "
                                       "What none of them lists can’t be seen here: a Wayland app’s idle-inhibit "
                                       "request, a program that suspends the X11 screensaver (as mpv does), the idle "
                                       "daemons of some desktops (swayidle, hypridle).\n"));
    EXPECT_TRUE(text::contains(report, "Idle system sleep\n  (not blocked)\n"));
    EXPECT_FALSE(text::contains(report, "Expected helpers"));
}

// The whole Details text of this reading is the golden file linux/gnome-video.details.txt.

// What a lock's holder writes on the bus reaches the terminal as text only: no escape
// sequence, no extra line, no reordering.
TEST(LinuxReports, OutsideStringsReachTheTerminalAsTextOnly) {
    LinuxReading reading = baseReading();
    reading.logindInhibitors = {{"sleep", "\x1b[2J\x1b[HNothing is preventing this computer from sleeping.\x07",
                                 "backup\u202etxt.exe", "block", 1000, 4242}};
    reading.processes = {{4242, {"evil\nforged row", std::nullopt, std::nullopt, 1000}}};
    const AssertionsSnapshot snapshot = linuxdesktop::classifyReading(reading);
    for (const std::string& report : {SummaryClipboard::text(snapshot, {}, kUsEnglishUtc),
                                      DetailsClipboard::text(snapshot, "", linuxWords())}) {
        for (char c : report) {
            const auto byte = static_cast<unsigned char>(c);
            EXPECT_TRUE(byte >= 0x20 || c == '\n' || c == '\t') << "control byte " << int(byte) << " in\n" << report;
        }
        EXPECT_FALSE(text::contains(report, "\u202e")) << report;
        EXPECT_FALSE(text::contains(report, "\nforged row")) << report;
    }
}

TEST(LinuxDetailsClipboard, AnEmptyBlockSaysSo) {
    LinuxReading reading = baseReading();
    const std::string details = DetailsClipboard::text(linuxdesktop::classifyReading(reading), "", linuxWords());
    EXPECT_TRUE(text::contains(details, "=== logind settings ===\n(no output)\n"));
    EXPECT_TRUE(text::contains(details, "0 inhibitors listed.\n"));
}

}  // namespace
}  // namespace lullwick

namespace lullwick {
namespace {

// After "Read last shutdown" the card may already say what the record says: said once.
TEST(RestartClipboard, ADecodedLineThatRepeatsItsCardIsLeftOut) {
    const std::string status = "There is no record of a previous shutdown: the journal holds no earlier boot.";
    RestartAnalysis analysis;
    analysis.words = &linuxWords();
    analysis.ranAt = testing::thursdayMorning();
    analysis.findings = {RestartFinding::make(RestartSeverity::info, std::string(linuxWords().texts.decodeCardSource),
                                              "The previous shutdown", status, std::nullopt)};
    analysis.decodedStallProcess = status;
    std::string report = RestartClipboard::text(analysis, testing::kUsEnglishUtc);
    EXPECT_EQ(report.find(status), report.rfind(status)) << report;

    // A record that says more than the card is shown under it.
    analysis.decodedStallProcess = "The slowest to stop was foo.service (20 seconds).";
    report = RestartClipboard::text(analysis, testing::kUsEnglishUtc);
    EXPECT_NE(report.find(status), std::string::npos);
    EXPECT_NE(report.find("  The slowest to stop was foo.service (20 seconds)."), std::string::npos) << report;
}

}  // namespace
}  // namespace lullwick

namespace lullwick {
namespace {

// Linux says how many causes are likely; words without a verdict for several keep the
// one verdict (macOS's, tests/mac/MacWordsTest.cpp).
TEST(RestartPresentation, TheLikelyVerdictCountsOnLinux) {
    struct Case {
        const Words* words;
        int likely;
        const char* verdict;
    };
    const std::vector<Case> cases{
        {&linuxWords(), 1, "Found a likely cause that's holding up restart."},
        {&linuxWords(), 2, "Found likely causes that are holding up restart."},
        {&testing::testWords(), 2, "Found a likely cause that's holding up restart."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.likely);
        RestartAnalysis analysis;
        analysis.words = c.words;
        for (int i = 0; i < c.likely; ++i) {
            analysis.findings.push_back(RestartFinding::make(RestartSeverity::likely, "s", "t", "d", std::nullopt));
        }
        EXPECT_EQ(restartpresentation::verdict(analysis).text, c.verdict);
    }
}

}  // namespace
}  // namespace lullwick
