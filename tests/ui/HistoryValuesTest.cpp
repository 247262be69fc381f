#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mac/MacHistoryWords.h"
#include "ui/HistoryValues.h"

namespace lullwick::ui {
namespace {

using std::chrono::hours;
using std::chrono::minutes;

const Timestamp kFrom{std::chrono::seconds(1797465600)};  // Thursday, 2026-12-17 00:00 UTC
const LocaleSettings kUtc{"en_US", "UTC"};

HistoryStory storyOver(std::vector<HistoryStretch> stretches, std::vector<HistoryMark> marks, hours span = hours(10)) {
    HistoryStory story;
    story.words = &machistory::words::historyWords();
    story.from = kFrom;
    story.to = kFrom + span;
    HostStory host;
    host.stretches = std::move(stretches);
    host.marks = std::move(marks);
    story.hosts.push_back(host);
    return story;
}

// The timeline's places are fractions of the span, its colours by theme name, and a
// reader hears every stretch with its times.
TEST(HistoryValues, TheTimelineIsPlacedAndSaidFromTheStory) {
    const HistoryStory story = storyOver({{kFrom, kFrom + hours(1), HistoryState::awake},
                                          {kFrom + hours(1), kFrom + hours(3), HistoryState::heldAwake},
                                          {kFrom + hours(3), kFrom + hours(10), HistoryState::asleep}},
                                         {{kFrom + hours(1), HistoryMarkKind::lidClosed}, {kFrom + hours(10), HistoryMarkKind::wake}});
    const HistoryHostValue value = historyHostValue(story, 0, kUtc);
    ASSERT_EQ(value.bars.size(), 3);
    EXPECT_DOUBLE_EQ(value.bars[0].start, 0.0);
    EXPECT_DOUBLE_EQ(value.bars[1].start, 0.1);
    EXPECT_DOUBLE_EQ(value.bars[1].width, 0.2);
    EXPECT_DOUBLE_EQ(value.bars[2].start + value.bars[2].width, 1.0);
    EXPECT_EQ(value.bars[1].state, "heldAwake");
    EXPECT_EQ(value.bars[1].color, "orange");
    EXPECT_EQ(value.bars[2].color, "blue");
    ASSERT_EQ(value.marks.size(), 2);
    EXPECT_TRUE(value.marks[0].above);   // the lid above the bar
    EXPECT_FALSE(value.marks[1].above);  // a wake below it
    EXPECT_DOUBLE_EQ(value.marks[1].at, 1.0);
    EXPECT_EQ(value.marks[0].label, QStringLiteral("Lid closed at Thu 1:00\u202FAM"));
    EXPECT_EQ(value.timelineName, "Timeline");
    EXPECT_EQ(value.timelineDescription,
              QStringLiteral("Awake, Thu 12:00\u202FAM – Thu 1:00\u202FAM; Held awake, Thu 1:00\u202FAM – Thu 3:00\u202FAM; "
                             "Asleep, Thu 3:00\u202FAM – Thu 10:00\u202FAM."));
}

// Hour marks fall on whole hours of the clock, at most seven of them, at a step that
// divides the day.
TEST(HistoryValues, HourMarksAreWholeHoursAtAnEvenStep) {
    struct Case {
        Timestamp from;
        hours span;
        std::vector<std::string> labels;
    };
    const std::vector<Case> cases = {
        {kFrom + minutes(20), hours(4), {"Thu 1:00\u202FAM", "Thu 2:00\u202FAM", "Thu 3:00\u202FAM", "Thu 4:00\u202FAM"}},
        {kFrom - hours(1) - minutes(5), hours(11),
         {"Thu 12:00\u202FAM", "Thu 2:00\u202FAM", "Thu 4:00\u202FAM", "Thu 6:00\u202FAM", "Thu 8:00\u202FAM"}},
        {kFrom - hours(24), hours(24),
         {"Wed 12:00\u202FAM", "Wed 6:00\u202FAM", "Wed 12:00\u202FPM", "Wed 6:00\u202FPM"}},
    };
    for (const Case& c : cases) {
        HistoryStory story = storyOver({}, {}, c.span);
        story.from = c.from;
        story.to = c.from + c.span;
        const HistoryHostValue value = historyHostValue(story, 0, kUtc);
        std::vector<std::string> labels;
        for (const HistoryTickValue& tick : value.ticks) {
            labels.push_back(tick.label.toStdString());
            EXPECT_GE(tick.at, 0.0);
            EXPECT_LT(tick.at, 1.0);
        }
        EXPECT_EQ(labels, c.labels);
    }
}

}  // namespace
}  // namespace lullwick::ui
