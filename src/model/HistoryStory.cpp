#include "model/HistoryStory.h"

#include <algorithm>
#include <utility>

#include "model/HistoryTelling.h"

// The story of a reading: the span it covers (by default, from when the user last left
// the machine) and each machine's story over it.
namespace lullwick {

namespace {

bool isLeave(HistoryEventKind kind) {
    switch (kind) {
        case HistoryEventKind::lidClosed:
        case HistoryEventKind::sleepKey:
        case HistoryEventKind::sleepRequested:
        case HistoryEventKind::idleReached:
        case HistoryEventKind::sleepRefused:
        case HistoryEventKind::sleepStarted:
        case HistoryEventKind::shutdownStarted:
            return true;
        default:
            return false;
    }
}

// A full wake: a wake not followed by sleep within kBriefWake, nor a lid opened, the
// user's sure sign of being back.
bool isReturn(const std::vector<HistoryEvent>& events, std::size_t i) {
    const HistoryEvent& e = events[i];
    if (e.kind == HistoryEventKind::lidOpened) return true;
    if (e.kind != HistoryEventKind::wokeUp) return false;
    for (std::size_t j = i + 1; j < events.size() && events[j].at - e.at <= kBriefWake; ++j) {
        if (events[j].kind == HistoryEventKind::sleepStarted) return false;
    }
    return true;
}

}  // namespace

std::optional<Timestamp> defaultSpanStart(const std::vector<HistoryEvent>& events, Timestamp from, Timestamp to) {
    // The absences of the span, each from the first leave after the user was there to
    // their return; one still going on ends at `to`.
    std::vector<std::pair<Timestamp, Timestamp>> absences;
    bool isAway = false;
    bool returned = false;  // a return with no leave before it: away since the span began
    Timestamp awaySince = from;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const HistoryEvent& e = events[i];
        if (e.at < from || e.at > to) continue;
        if (!isAway && isLeave(e.kind)) {
            isAway = true;
            awaySince = e.at;
        } else if (isReturn(events, i)) {
            if (isAway || !returned) absences.emplace_back(awaySince, e.at);
            isAway = false;
            returned = true;
        }
    }
    if (isAway) absences.emplace_back(awaySince, to);
    for (auto it = absences.rbegin(); it != absences.rend(); ++it) {
        if (it->second - it->first >= kAway) return std::max(from, it->first - std::chrono::minutes(1));
    }
    return std::nullopt;
}

HistoryStory tellHistory(const HistoryReading& reading) {
    HistoryStory story;
    story.words = reading.words;
    story.from = reading.from;
    story.to = reading.to;
    story.recordKept = reading.recordKept;
    story.sourceName = reading.sourceName;
    story.notes = reading.notes;
    if (reading.defaultSpan) {
        // The earliest of the machines' latest absences; a machine that was never left
        // alone does not pull the span back.
        std::optional<Timestamp> start;
        for (const HistoryHost& host : reading.hosts) {
            std::vector<HistoryEvent> own;
            for (const HistoryEvent& e : reading.events) {
                if (e.host == host.id) own.push_back(e);
            }
            if (const std::optional<Timestamp> left = defaultSpanStart(own, reading.from, reading.to)) {
                start = start ? std::min(*start, *left) : *left;
            }
        }
        story.from = start.value_or(reading.from);
    }
    for (const HistoryHost& host : reading.hosts) {
        story.hosts.push_back(tellHost(reading, host, story.from, story.to));
    }
    return story;
}

}  // namespace lullwick
