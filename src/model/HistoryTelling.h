#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/HistoryStory.h"

// The steps of telling one machine's story, each in a file of its own: its record walked
// in order (HostTeller.cpp), the unit each shutdown waited on longest
// (HistoryShutdownUnit.cpp), then its long holds joined (HistoryHolds.cpp), its timeline
// marked where it was held awake (HistoryTimeline.cpp) and its story summed up
// (HistoryHeadline.cpp).
namespace lullwick {

// From `a` to `b`, in whole seconds; nothing when `b` is not after `a`.
inline Seconds between(Timestamp a, Timestamp b) {
    return b > a ? std::chrono::duration_cast<Seconds>(b - a) : Seconds{0};
}

// The story of `host` from `from` to `to`.
HostStory tellHost(const HistoryReading& reading, const HistoryHost& host, Timestamp from, Timestamp to);

// How one unit stopped during a shutdown, as far as the record tells.
struct UnitStop {
    std::optional<Timestamp> stopping;
    std::optional<Timestamp> stopped;
    bool timedOut = false;
};

// Names on `shutdown` the unit that took longest to stop (one still stopping took until
// `end`): its name, how long it took and whether it timed out. Nothing where no unit
// began to stop.
void nameSlowestUnit(HistoryFinding& shutdown, const std::map<std::string, UnitStop>& units, Timestamp end);

// The long holds (heldLong findings) with one holder's holds of one reason over the same
// time joined into one; a hold still going on lasts until `to`.
std::vector<HistoryFinding> mergedHolds(std::vector<HistoryFinding> longHolds, Timestamp to);

// The timeline's stretches with the awake ones cut where `held` (from, to) kept the
// machine from sleeping, and neighbours of one state joined.
std::vector<HistoryStretch> withHeld(const std::vector<HistoryStretch>& raw,
                                     std::vector<std::pair<Timestamp, Timestamp>> held);

// The story's totals (sleeps, time asleep, brief wakes) and its headline, from its
// findings; `sawEvents`: the span held events of this machine.
void sumUp(HostStory& story, bool sawEvents);

}  // namespace lullwick
