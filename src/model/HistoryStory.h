#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "model/History.h"

// The story of a span, decided once from what the record holds: the stretches the
// machine was awake, asleep, held awake or off (the timeline), the moments on it, and
// the findings the story tells, each with its evidence. Both the reports and the window
// show this; neither decides anything of it again.
namespace lullwick {

using Seconds = std::chrono::seconds;

// A wake followed by sleep within this, with no lid opened or key pressed, was brief:
// the machine woke for something of its own and slept again.
inline constexpr Seconds kBriefWake{120};
// An ask to sleep answered by no sleep within this did not lead to sleep.
inline constexpr Seconds kSleepAnswer{60};
// A lock held this long is a long stretch worth naming.
inline constexpr Seconds kLongHold{30 * 60};
// An absence this long is the user being away, not a moment's break.
inline constexpr Seconds kAway{60 * 60};
// A shutdown that took longer than this is worth naming with the unit that held it.
inline constexpr Seconds kSlowShutdown{30};

enum class HistoryState { awake, asleep, heldAwake, off };

struct HistoryStretch {
    Timestamp from;
    Timestamp to;
    HistoryState state = HistoryState::awake;
    bool operator==(const HistoryStretch&) const = default;
};

enum class HistoryMarkKind { lidClosed, lidOpened, wake, briefWake, refused, failed, shutdown, boot };

struct HistoryMark {
    Timestamp at;
    HistoryMarkKind kind = HistoryMarkKind::wake;
    bool operator==(const HistoryMark&) const = default;
};

enum class HistoryTrigger { lid, key, request, idle };

enum class HistoryFindingKind {
    slept,        // from `at` to `until`; detail: the kind of sleep; reason: why it woke
    briefWake,    // at `at` for `duration`; reason: why it woke
    didNotSleep,  // trigger; holder where the record names one
    sleepFailed,  // reason: the system's words
    heldLong,     // holder, from `at` to `until`
    delayLock,    // holder
    shutdown,     // detail: the action; duration: until the machine was off; unit and unitTook
    booted,
};

// What woke a sleep, where the record tells: its own words, or the lid or a key seen
// just then.
enum class HistoryWakeCause { unknown, recorded, lid, key };

struct HistoryFinding {
    HistoryFindingKind kind = HistoryFindingKind::slept;
    Timestamp at;
    std::optional<Timestamp> until;  // absent: still so at the end of the span
    Seconds duration{0};
    std::string detail;
    std::string reason;  // a wake's reason in the record's words, or a failure's
    HistoryWakeCause wakeCause = HistoryWakeCause::unknown;
    HistoryTrigger trigger = HistoryTrigger::lid;
    HistoryHolder holder;
    std::string unit;  // the unit that held a shutdown up longest
    Seconds unitTook{0};
    bool unitTimedOut = false;
    std::size_t briefWakes = 0;  // a sleep's brief wakes, told on their own lines too
    std::vector<std::string> evidence;  // the record's own lines

    bool operator==(const HistoryFinding&) const = default;
};

enum class HistoryHeadline { didNotSleep, sleepFailed, slowShutdown, slept, awake, nothing };

struct HostStory {
    HistoryHost host;
    std::vector<HistoryStretch> stretches;  // from the span's start to its end, in order
    std::vector<HistoryMark> marks;
    std::vector<HistoryFinding> findings;   // in order of time
    HistoryHeadline headline = HistoryHeadline::nothing;
    std::optional<std::size_t> headlineFinding;  // the finding the headline speaks of
    std::size_t sleeps = 0;
    Seconds asleep{0};
    std::size_t briefWakes = 0;
    // The record of this machine begins inside the span: nothing before this is known.
    std::optional<Timestamp> recordBegins;
    // A refusal or an unanswered ask whose holder only the record could name.
    bool holderUnknown = false;

    bool operator==(const HostStory&) const = default;
};

struct HistoryStory {
    const HistoryWords* words = nullptr;
    Timestamp from;
    Timestamp to;
    bool recordKept = false;
    std::string sourceName;
    std::vector<std::string> notes;
    std::vector<HostStory> hosts;
};

// The story of a reading. Where the reading's span was the default, the story begins
// when the user last left the machine (defaultSpanStart), or covers the whole span read.
HistoryStory tellHistory(const HistoryReading& reading);

// When the user last left the machine for a while: the start of the latest absence of
// kAway or more, from the first lid close, ask to sleep or sleep after they were there
// to their return (a lid opened, a full wake) or to `to`. Absent when there was none.
std::optional<Timestamp> defaultSpanStart(const std::vector<HistoryEvent>& events, Timestamp from, Timestamp to);

}  // namespace lullwick
