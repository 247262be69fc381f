#include "model/HistoryTelling.h"

// The unit a shutdown waited on longest, the one its finding names.
namespace lullwick {

void nameSlowestUnit(HistoryFinding& shutdown, const std::map<std::string, UnitStop>& units, Timestamp end) {
    const std::string* slowest = nullptr;
    Seconds slowestTook{0};
    bool slowestTimedOut = false;
    for (const auto& [unit, stop] : units) {
        if (!stop.stopping) continue;
        const Timestamp stopped = stop.stopped.value_or(end);
        const Seconds took = between(*stop.stopping, stopped);
        if (slowest == nullptr || took > slowestTook) {
            slowest = &unit;
            slowestTook = took;
            slowestTimedOut = stop.timedOut;
        }
    }
    if (slowest != nullptr) {
        shutdown.unit = *slowest;
        shutdown.unitTook = slowestTook;
        shutdown.unitTimedOut = slowestTimedOut;
    }
}

}  // namespace lullwick
