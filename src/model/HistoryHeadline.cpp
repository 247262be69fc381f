#include "model/HistoryTelling.h"

#include <cstddef>
#include <optional>

// A machine's story summed up: how often and how long it slept, and the one finding its
// headline speaks of, the worst first.
namespace lullwick {

void sumUp(HostStory& story, bool sawEvents) {
    std::optional<std::size_t> failedAt, slowAt, refusedAt, unknownAt;
    for (std::size_t i = 0; i < story.findings.size(); ++i) {
        const HistoryFinding& f = story.findings[i];
        switch (f.kind) {
            case HistoryFindingKind::slept:
                ++story.sleeps;
                story.asleep += f.duration;
                break;
            case HistoryFindingKind::briefWake: ++story.briefWakes; break;
            case HistoryFindingKind::didNotSleep:
                if (f.holder.known() && !refusedAt) refusedAt = i;
                if (!unknownAt) unknownAt = i;
                break;
            case HistoryFindingKind::sleepFailed:
                if (!failedAt) failedAt = i;
                break;
            case HistoryFindingKind::shutdown:
                if (f.duration > kSlowShutdown && !slowAt) slowAt = i;
                break;
            default: break;
        }
    }
    if (refusedAt || unknownAt) {
        story.headline = HistoryHeadline::didNotSleep;
        story.headlineFinding = refusedAt ? refusedAt : unknownAt;
    } else if (failedAt) {
        story.headline = HistoryHeadline::sleepFailed;
        story.headlineFinding = failedAt;
    } else if (slowAt) {
        story.headline = HistoryHeadline::slowShutdown;
        story.headlineFinding = slowAt;
    } else if (story.sleeps > 0) {
        story.headline = HistoryHeadline::slept;
    } else if (sawEvents || story.host.lastEntry) {
        story.headline = HistoryHeadline::awake;
    }
}

}  // namespace lullwick
