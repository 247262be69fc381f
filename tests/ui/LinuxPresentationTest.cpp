#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../linux/ReadingBuilders.h"
#include "base/Text.h"
#include "linux/LinuxRows.h"
#include "linux/LinuxWords.h"
#include "mac/MacWords.h"
#include "ui/Presentation.h"

namespace lullwick::ui {
namespace {

using namespace lullwick::testing;

const LocaleSettings kLocale{"en_US", "UTC"};

TEST(LinuxScreens, HeaderNamesThePowerServicesNotPmset) {
    EXPECT_EQ(headerState(std::nullopt, true, kLocale, linuxWords()).statusText,
              "Reading the power services…");
    EXPECT_EQ(headerState(std::nullopt, false, kLocale, linuxWords()).statusText,
              "Click Refresh to read the power services.");
    EXPECT_EQ(headerState(std::nullopt, false, kLocale, macWords()).statusText, "Click Refresh to read pmset.");
}

// On Linux an error, or an analysis, can be copied before any reading: a user asking for
// help can paste it. The macOS screens keep Copy for a reading alone.
TEST(LinuxScreens, CopyTakesAnErrorOrAnAnalysisWithoutAReading) {
    EXPECT_TRUE(headerState(std::nullopt, false, kLocale, linuxWords(), std::nullopt, true, true).copyEnabled);
    EXPECT_FALSE(headerState(std::nullopt, false, kLocale, linuxWords(), std::nullopt, true, false).copyEnabled);
    EXPECT_FALSE(headerState(std::nullopt, false, kLocale, macWords(), std::nullopt, true, true).copyEnabled);
}

// The one rule the header's Copy button and the copy itself follow.
TEST(CopyRule, AReadingAlwaysElseTheTabsTextWhereTheWordsAllow) {
    struct Case {
        const Words* words;
        bool hasReading;
        bool tabHasText;
        bool allowed;
    };
    const std::vector<Case> cases{
        {&linuxWords(), true, false, true},  {&linuxWords(), false, true, true},
        {&linuxWords(), false, false, false}, {&macWords(), true, false, true},
        {&macWords(), false, true, false},    {&macWords(), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.words == &macWords() ? "mac" : "linux") + " reading=" + (c.hasReading ? "yes" : "no") +
                     " text=" + (c.tabHasText ? "yes" : "no"));
        EXPECT_EQ(copyAllowed(c.hasReading, c.tabHasText, *c.words), c.allowed);
    }
}

// The sentences the shared layers fill name the places they fill, on either platform: one
// that lost "{holder}" would drop the holder from every watch line.
TEST(PlatformWords, SentencesNameThePlacesTheScreensAndReportsFill) {
    using Places = std::vector<std::string_view>;
    for (const Words* words : {&macWords(), &linuxWords(), &linuxSavedListingWords()}) {
        const PlatformTexts& t = words->texts;
        SCOPED_TRACE(words->options.originKey);
        const std::vector<std::pair<std::string_view, Places>> sentences{
            {t.decodedLine, {"process"}},
            {t.decodedReportLine, {"process"}},
            {t.watchNowBlocking, {"holder", "kinds"}},
            {t.watchNowBlockingBecause, {"holder", "kinds", "reason"}},
            {t.watchNowHolding, {"holder"}},
            {t.watchNowHoldingBecause, {"holder", "reason"}},
            {t.watchReleased, {"holder"}},
            {t.watchUnwatched, {"sources"}},
        };
        for (const auto& [sentence, places] : sentences) EXPECT_EQ(text::placeNames(sentence), places) << sentence;
        for (const auto& optional : {t.headlineClearUnseen, t.unseenSentence}) {
            if (optional) {
                EXPECT_EQ(text::placeNames(*optional), Places{"sources"}) << *optional;
            }
        }
        // A reading that can miss a source says so whether or not something blocks.
        EXPECT_EQ(t.headlineClearUnseen.has_value(), t.unseenSentence.has_value());
    }
}

// After a reading that failed, the status says so rather than asking for a first Refresh.
TEST(LinuxScreens, TheStatusSaysWhenTheLastReadingFailed) {
    EXPECT_EQ(headerState(std::nullopt, false, kLocale, linuxWords(), std::nullopt, true).statusText,
              "Couldn’t read the power services. Click Refresh to try again.");
    EXPECT_EQ(headerState(std::nullopt, false, kLocale, macWords(), std::nullopt, true).statusText,
              "Click Refresh to read pmset.");
}

// logind's rows say since when, from its record of each lock; GNOME's, which keeps none,
// say so instead.
TEST(LinuxScreens, SummaryUsesLinuxWordsAndRowsHeldTimes) {
    const AssertionsSnapshot snapshot = linuxdesktop::classifyReading(gnomeLaptop());
    const SummaryScreen screen = summaryScreen(snapshot, std::nullopt, {}, false);
    ASSERT_TRUE(screen.showsSnapshot);
    EXPECT_EQ(screen.words, &linuxWords());
    ASSERT_EQ(screen.sections.size(), 3u);
    for (const SleepSection& section : screen.sections) {
        EXPECT_EQ(section.explanation, kindExplanation(section.kind, linuxWords()));
        EXPECT_NE(section.explanation, kindExplanation(section.kind, macWords()));
        for (const BlockerRow& row : section.rows) {
            EXPECT_EQ(row.heldText, row.pidToCopy.empty() ? "" : "Held 1h 2m") << row.title;
        }
    }
    ASSERT_TRUE(screen.others.has_value());
    EXPECT_EQ(screen.others->title, "Expected helpers and other locks");
    EXPECT_EQ(screen.others->countText, "3");

    // The GNOME row names an application but no pid: nothing to copy or look up.
    const SleepSection& display = screen.sections[2];
    ASSERT_EQ(display.kind, SleepKind::display);
    ASSERT_EQ(display.rows.size(), 1u);
    EXPECT_EQ(display.rows[0].processName, "Firefox");
    EXPECT_EQ(display.rows[0].processLineRest, "—asks GNOME to hold off idle");
    EXPECT_EQ(display.rows[0].pidToCopy, "");
    EXPECT_EQ(display.rows[0].createdForLine, "Since when isn’t known: GNOME doesn’t record it.");

    // A logind row keeps its pid and shows the password note where the lock is root's.
    const SleepSection& system = screen.sections[1];
    ASSERT_EQ(system.kind, SleepKind::system);
    ASSERT_EQ(system.rows.size(), 1u);
    EXPECT_EQ(system.rows[0].pidToCopy, "2231");
    EXPECT_EQ(system.rows[0].createdForLine, "Held by root: suspending will ask for a password.");
}

// The green all-clear only when every source there was read: a GNOME list that could not
// be read leaves a warning that names it.
TEST(LinuxScreens, NoAllClearWhileASourceIsUnseen) {
    LinuxReading reading = baseReading(SourceStatus::State::read);
    const SummaryScreen clear = summaryScreen(linuxdesktop::classifyReading(reading), std::nullopt, {}, false);
    // Clear of what the services list, and saying what they can't.
    EXPECT_EQ(clear.headline.text,
              "Nothing the power services list is preventing this computer from sleeping. What none of them lists "
              "can’t be seen here: a Wayland app’s idle-inhibit request, a program that suspends the X11 screensaver "
              "(as mpv does), the idle daemons of some desktops (swayidle, hypridle).");
    EXPECT_EQ(clear.headline.color, "green");

    reading.sources[1] = {SourceId::gnomeSession, SourceStatus::State::failed, "GetInhibitors: Timeout was reached"};
    const SummaryScreen unseen = summaryScreen(linuxdesktop::classifyReading(reading), std::nullopt, {}, false);
    EXPECT_TRUE(text::startsWith(unseen.headline.text, "Nothing found is preventing this computer from sleeping, but "
                                                       "some sources couldn’t be read: GNOME session. What none of "
                                                       "them lists can’t be seen here:"))
        << unseen.headline.text;
    EXPECT_EQ(unseen.headline.symbol, "exclamationmark.triangle.fill");
    EXPECT_EQ(unseen.headline.color, "orange");
}

// What the services said reaches the window as text of a bounded length: a 64 KiB reason
// without spaces no longer holds the interface thread up, and no control reorders a name.
TEST(LinuxScreens, RowTextsFromTheBusAreShownAndBounded) {
    LinuxReading reading = baseReading();
    reading.logindInhibitors = {{"sleep", "backup\u202etxt.exe", std::string(64 * 1024, 'r'), "block", 1000, 77}};
    reading.processes = {{77, {"evil\x1b[2J", std::nullopt, std::nullopt, 1000}}};
    const SummaryScreen screen = summaryScreen(linuxdesktop::classifyReading(reading), std::nullopt, {}, false);
    ASSERT_EQ(screen.sections[0].rows.size(), 1u);
    const BlockerRow& row = screen.sections[0].rows[0];
    for (const std::string* shown : {&row.title, &row.processName, &row.processLineRest}) {
        EXPECT_LE(shown->size(), text::kShownBytes + 3) << *shown;
        EXPECT_EQ(shown->find('\x1b'), std::string::npos) << *shown;
        EXPECT_EQ(shown->find("\u202e"), std::string::npos) << *shown;
    }
    EXPECT_EQ(row.processName, "backuptxt.exe");
}

TEST(LinuxScreens, LinksKeepTheirPanesAndTakeLinuxLabels) {
    const auto& mac = macWords().texts.settingsLinks;
    const auto& linux = linuxWords().texts.settingsLinks;
    ASSERT_EQ(mac.size(), linux.size());
    for (std::size_t i = 0; i < mac.size(); ++i) {
        EXPECT_EQ(mac[i].pane, linux[i].pane);
        EXPECT_EQ(linux[i].label.find("Mac"), std::string::npos) << linux[i].label;
    }
    EXPECT_TRUE(linuxWords().texts.summaryCaveat.has_value());
    EXPECT_FALSE(macWords().texts.summaryCaveat.has_value());
}

TEST(LinuxScreens, DetailsShowEachSourceBlockColouredByWhatItHolds) {
    const AssertionsSnapshot snapshot = linuxdesktop::classifyReading(gnomeLaptop());
    const std::vector<DetailsSection> sections = detailsScreen(snapshot, "", linuxWords());
    std::vector<std::string> headings;
    for (const DetailsSection& section : sections) headings.push_back(section.heading);
    EXPECT_EQ(headings, (std::vector<std::string>{"logind inhibitor locks", "GNOME session inhibitors",
                                                  "Sources read", "logind settings"}));
    ASSERT_TRUE(sections[0].lines.has_value());
    const auto& lines = *sections[0].lines;
    ASSERT_EQ(lines.size(), 8u);  // heading row, five locks, blank, count
    EXPECT_TRUE(lines[0][0].bold);
    EXPECT_EQ(lines[1][0].color, "blue");       // NetworkManager's delay lock
    EXPECT_EQ(lines[3][0].color, "secondary");  // the desktop's key handler
    EXPECT_EQ(lines[5][0].color, "orange");     // PackageKit's block lock on sleep
    EXPECT_EQ(lines[6][0].text, " ");
}

}  // namespace
}  // namespace lullwick::ui
