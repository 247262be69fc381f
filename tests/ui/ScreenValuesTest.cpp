#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ui/ScreenModels.h"
#include "ui/ScreenValues.h"

namespace lullwick::ui {
namespace {

// An absent line takes no room and an empty one a line's height, so every optional text
// keeps the difference when handed to the screens.
TEST(ScreenValues, AnOptionalTextIsThereOrNotEvenWhenEmpty) {
    struct Case {
        const char* name;
        std::optional<std::string> text;
    };
    const std::vector<Case> cases{
        {"absent", std::nullopt},
        {"empty", ""},
        {"text", "Created for Spotify (pid 2210)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool has = c.text.has_value();
        const QString text = QString::fromStdString(c.text.value_or(""));

        BlockerRow row;
        row.reasonLine = row.createdForLine = row.explanation = row.callToAction = c.text;
        const BlockerRowValue shownRow = toValue(row);
        EXPECT_EQ(shownRow.hasReasonLine, has);
        EXPECT_EQ(shownRow.reasonLine, text);
        EXPECT_EQ(shownRow.hasCreatedForLine, has);
        EXPECT_EQ(shownRow.createdForLine, text);
        EXPECT_EQ(shownRow.hasExplanation, has);
        EXPECT_EQ(shownRow.explanation, text);
        EXPECT_EQ(shownRow.hasCallToAction, has);
        EXPECT_EQ(shownRow.callToAction, text);

        RestartScreen restart;
        restart.cards.push_back({});
        restart.cards[0].advice = c.text;
        restart.stall.decodedLine = c.text;
        const RestartValue shownRestart = toValue(restart, {});
        ASSERT_EQ(shownRestart.cards.size(), 1);
        EXPECT_EQ(shownRestart.cards[0].hasAdvice, has);
        EXPECT_EQ(shownRestart.cards[0].advice, text);
        EXPECT_EQ(shownRestart.stall.hasDecodedLine, has);
        EXPECT_EQ(shownRestart.stall.decodedLine, text);

        SummaryScreen summary;
        summary.errorMessage = c.text;
        const SummaryValue shownSummary = toValue(summary, {});
        EXPECT_EQ(shownSummary.hasErrorMessage, has);
        EXPECT_EQ(shownSummary.errorMessage, text);
    }
}

// Each section brings the row list of its key and its look; the other assertions' box is
// there whether or not it is shown, and never says "Not blocked".
TEST(ScreenValues, SummarySectionsBringTheirRowListsAndLooks) {
    BlockerRowsModel idle, display, others;
    const std::map<std::string, BlockerRowsModel*> rows{{"idleSystem", &idle}, {"display", &display}, {"others", &others}};
    SummaryScreen screen;
    screen.showsSnapshot = true;
    SleepSection blocked;
    blocked.key = "idleSystem";
    blocked.blocked = true;
    blocked.look = sectionLook(true);
    blocked.countText = "2 blockers";
    SleepSection clear;
    clear.key = "display";
    clear.look = sectionLook(false);
    screen.sections = {blocked, clear};

    for (const bool withOthers : {false, true}) {
        SCOPED_TRACE(withOthers);
        screen.others.reset();
        if (withOthers) {
            screen.others.emplace();
            screen.others->title = "Other assertions";
            screen.others->countText = "1";
            screen.others->look = othersLook();
        }
        const SummaryValue value = toValue(screen, rows);
        ASSERT_EQ(value.sections.size(), 2);
        const SummarySectionValue& first = value.sections[0];
        EXPECT_EQ(first.key, "idleSystem");
        EXPECT_EQ(first.rows, &idle);
        EXPECT_TRUE(first.blocked);
        EXPECT_TRUE(first.shown);
        EXPECT_EQ(first.countText, "2 blockers");
        EXPECT_EQ(first.symbol, "exclamationmark.triangle.fill");
        EXPECT_EQ(first.symbolColor, "orange");
        EXPECT_EQ(first.countColor, "orange");
        const SummarySectionValue& second = value.sections[1];
        EXPECT_EQ(second.rows, &display);
        EXPECT_FALSE(second.blocked);
        EXPECT_TRUE(second.shown);
        EXPECT_EQ(second.symbol, "checkmark.circle.fill");
        EXPECT_EQ(second.symbolColor, "green");

        EXPECT_EQ(value.showsOthers, withOthers);
        EXPECT_EQ(value.others.shown, withOthers);
        EXPECT_EQ(value.others.key, "others");
        EXPECT_EQ(value.others.rows, &others);
        EXPECT_TRUE(value.others.blocked);
        EXPECT_EQ(value.others.title, withOthers ? "Other assertions" : "");
        EXPECT_EQ(value.others.symbol, "info.circle.fill");
        EXPECT_EQ(value.others.symbolColor, "secondary");
        EXPECT_EQ(value.others.countColor, "secondary");
    }
}

}  // namespace
}  // namespace lullwick::ui
