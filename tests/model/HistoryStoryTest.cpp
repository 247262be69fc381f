#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/HistoryStory.h"

namespace lullwick {
namespace {

using std::chrono::minutes;
using std::chrono::seconds;
using K = HistoryEventKind;
using F = HistoryFindingKind;

const Timestamp kStart{std::chrono::seconds(1797465600)};  // 2026-12-17 00:00 UTC

HistoryEvent at(int minute, K kind, std::string detail = {}) {
    HistoryEvent e;
    e.at = kStart + minutes(minute);
    e.kind = kind;
    e.detail = std::move(detail);
    return e;
}

HistoryEvent refusal(int minute, std::string process, Pid pid) {
    HistoryEvent e = at(minute, K::sleepRefused, "Suspend");
    e.holder.process = std::move(process);
    e.holder.pid = pid;
    return e;
}

HistoryEvent lock(int minute, K kind, std::string id, Pid pid, bool blocks = true) {
    HistoryEvent e = at(minute, kind);
    e.lockId = std::move(id);
    e.holder.process = "backup";
    e.holder.pid = pid;
    e.holder.why = "Copying";
    e.blocksSleep = blocks;
    return e;
}

HostStory storyOf(std::vector<HistoryEvent> events, int spanMinutes = 600) {
    HistoryReading reading;
    reading.from = kStart;
    reading.to = kStart + minutes(spanMinutes);
    reading.hosts.push_back({});
    reading.events = std::move(events);
    HistoryStory story = tellHistory(reading);
    return story.hosts.front();
}

std::vector<F> kinds(const HostStory& story) {
    std::vector<F> out;
    for (const HistoryFinding& f : story.findings) out.push_back(f.kind);
    return out;
}

struct Case {
    const char* name;
    std::vector<HistoryEvent> events;
    std::vector<F> findings;
    HistoryHeadline headline;
};

// What a night's events are told as: the findings in order and the headline.
TEST(HistoryStory, NightsAreToldAsTheirFindings) {
    const std::vector<Case> cases = {
        {"a sleep and a wake by the lid",
         {at(10, K::lidClosed), at(10, K::sleepStarted, "suspend"), at(400, K::wokeUp), at(400, K::lidOpened)},
         {F::slept}, HistoryHeadline::slept},
        {"a lid closed and refused",
         {at(10, K::lidClosed), refusal(10, "vlc", 42), at(300, K::lidOpened)},
         {F::didNotSleep}, HistoryHeadline::didNotSleep},
        {"a lid closed and nothing answered",
         {at(10, K::lidClosed), at(300, K::lidOpened)},
         {F::didNotSleep}, HistoryHeadline::didNotSleep},
        {"a lid reopened within a minute is no missed sleep",
         {at(10, K::lidClosed), at(10, K::lidOpened)},
         {}, HistoryHeadline::awake},
        {"a brief wake inside a sleep",
         {at(10, K::sleepStarted), at(100, K::wokeUp), at(101, K::sleepStarted), at(400, K::wokeUp), at(400, K::lidOpened)},
         {F::slept, F::briefWake}, HistoryHeadline::slept},
        {"a dark wake that became a full one ends the sleep when it began",
         {at(10, K::sleepStarted), at(100, K::darkWake), at(100, K::wokeUp, "HID Activity")},
         {F::slept}, HistoryHeadline::slept},
        {"a failed sleep takes the sleep back",
         {at(10, K::sleepStarted), at(10, K::sleepFailed, "busy")},
         {F::sleepFailed}, HistoryHeadline::sleepFailed},
        {"a refusal outranks a failure in the headline",
         {at(10, K::sleepStarted), at(10, K::sleepFailed, "busy"), at(20, K::sleepKey, "suspend key"), refusal(20, "vlc", 42)},
         {F::sleepFailed, F::didNotSleep}, HistoryHeadline::didNotSleep},
        {"a wake with no sleep before: asleep since the span began",
         {at(200, K::wokeUp)},
         {F::slept}, HistoryHeadline::slept},
        {"a lock held long, and a short one that is not named",
         {lock(10, K::lockTaken, "a", 7), lock(100, K::lockReleased, "a", 7), lock(120, K::lockTaken, "b", 8),
          lock(125, K::lockReleased, "b", 8)},
         {F::heldLong}, HistoryHeadline::awake},
        {"a display-only lock holds no sleep off",
         {lock(10, K::lockTaken, "a", 7, false), lock(100, K::lockReleased, "a", 7, false)},
         {}, HistoryHeadline::awake},
        {"nothing at all", {}, {}, HistoryHeadline::nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HostStory story = storyOf(c.events);
        EXPECT_EQ(kinds(story), c.findings);
        EXPECT_EQ(story.headline, c.headline);
    }
}

TEST(HistoryStory, TimelineCoversTheSpanWithoutGapsOrOverlaps) {
    const HostStory story = storyOf({at(10, K::lidClosed), refusal(10, "vlc", 42), at(60, K::lidOpened),
                                     at(70, K::sleepStarted), at(300, K::wokeUp), at(300, K::lidOpened)});
    ASSERT_FALSE(story.stretches.empty());
    EXPECT_EQ(story.stretches.front().from, kStart);
    EXPECT_EQ(story.stretches.back().to, kStart + minutes(600));
    for (std::size_t i = 1; i < story.stretches.size(); ++i) {
        EXPECT_EQ(story.stretches[i].from, story.stretches[i - 1].to);
        EXPECT_NE(story.stretches[i].state, story.stretches[i - 1].state);
    }
    const std::vector<HistoryStretch> expected = {
        {kStart, kStart + minutes(10), HistoryState::awake},
        {kStart + minutes(10), kStart + minutes(60), HistoryState::heldAwake},
        {kStart + minutes(60), kStart + minutes(70), HistoryState::awake},
        {kStart + minutes(70), kStart + minutes(300), HistoryState::asleep},
        {kStart + minutes(300), kStart + minutes(600), HistoryState::awake},
    };
    EXPECT_EQ(story.stretches, expected);
}

TEST(HistoryStory, ARefusalTakesTheReasonOfTheSameProcessesLock) {
    const HostStory story = storyOf({lock(5, K::lockTaken, "a", 42), at(10, K::lidClosed), refusal(10, "systemd-inhibit", 42)});
    ASSERT_EQ(story.headlineFinding.has_value(), true);
    const HistoryFinding& f = story.findings[*story.headlineFinding];
    EXPECT_EQ(f.kind, F::didNotSleep);
    EXPECT_EQ(f.holder.process, "backup");
    EXPECT_EQ(f.holder.why, "Copying");
    EXPECT_EQ(f.trigger, HistoryTrigger::lid);
}

TEST(HistoryStory, AShutdownIsTimedToTheEndOfItsBootAndNamesItsSlowestUnit) {
    HistoryReading reading;
    reading.from = kStart;
    reading.to = kStart + minutes(600);
    HistoryHost host;
    host.bootEnds = {{"b1", kStart + minutes(12)}};
    reading.hosts.push_back(host);
    auto boot = [](HistoryEvent e, const char* id) {
        e.boot = id;
        return e;
    };
    reading.events = {boot(at(10, K::shutdownStarted, "restart"), "b1"), boot(at(10, K::unitStopping, "fast.service"), "b1"),
                      boot(at(10, K::unitStopping, "slow.service"), "b1"), boot(at(10, K::unitStopped, "fast.service"), "b1"),
                      boot(at(11, K::unitStopTimedOut, "slow.service"), "b1"), boot(at(15, K::bootStarted), "b2")};
    const HostStory story = tellHistory(reading).hosts.front();
    ASSERT_EQ(kinds(story), (std::vector<F>{F::shutdown, F::booted}));
    const HistoryFinding& f = story.findings.front();
    EXPECT_EQ(f.duration, minutes(2));
    EXPECT_EQ(f.unit, "slow.service");
    EXPECT_EQ(f.unitTook, minutes(2));
    EXPECT_TRUE(f.unitTimedOut);
    EXPECT_EQ(story.headline, HistoryHeadline::slowShutdown);
    EXPECT_EQ(story.stretches[1].state, HistoryState::off);
    EXPECT_EQ(story.stretches[1].from, kStart + minutes(12));
    EXPECT_EQ(story.stretches[1].to, kStart + minutes(15));
}

// The default span begins with the latest absence of an hour or more.
TEST(HistoryStory, DefaultSpanBeginsWhenTheUserLastLeftForAWhile) {
    const std::vector<HistoryEvent> night = {at(60, K::lidClosed), at(61, K::sleepStarted), at(400, K::wokeUp),
                                             at(400, K::lidOpened), at(420, K::lidClosed), at(421, K::sleepStarted),
                                             at(440, K::wokeUp), at(440, K::lidOpened)};
    EXPECT_EQ(defaultSpanStart(night, kStart, kStart + minutes(600)), kStart + minutes(59));
    // Still away: from the leave on.
    EXPECT_EQ(defaultSpanStart({at(300, K::sleepStarted)}, kStart, kStart + minutes(600)), kStart + minutes(299));
    // Never away: no start of its own.
    EXPECT_EQ(defaultSpanStart({at(300, K::lidClosed), at(301, K::lidOpened)}, kStart, kStart + minutes(600)),
              std::nullopt);
}

}  // namespace
}  // namespace lullwick
