#include "model/HistoryTelling.h"

#include <algorithm>
#include <optional>
#include <string>

// A machine's long holds, told once per holder.
namespace lullwick {

// One holder's locks of one reason over the same time are one hold (a tool may
// take two kinds of lock at once, for example).
std::vector<HistoryFinding> mergedHolds(std::vector<HistoryFinding> longHolds, Timestamp to) {
    std::stable_sort(longHolds.begin(), longHolds.end(),
                     [](const HistoryFinding& a, const HistoryFinding& b) { return a.at < b.at; });
    std::vector<HistoryFinding> merged;
    for (HistoryFinding& f : longHolds) {
        HistoryFinding* same = nullptr;
        for (HistoryFinding& m : merged) {
            const bool sameHolder = m.holder.pid == f.holder.pid && m.holder.process == f.holder.process &&
                                    m.holder.why == f.holder.why;
            const Timestamp mEnd = m.until.value_or(to);
            if (sameHolder && f.at <= mEnd) same = &m;
        }
        if (same == nullptr) {
            merged.push_back(std::move(f));
            continue;
        }
        const Timestamp end = std::max(same->until.value_or(to), f.until.value_or(to));
        same->until = (same->until && f.until) ? std::optional<Timestamp>(end) : std::nullopt;
        same->duration = between(same->at, end);
        if (same->holder.what != f.holder.what && !f.holder.what.empty()) same->holder.what += ", " + f.holder.what;
        for (std::string& e : f.evidence) same->evidence.push_back(std::move(e));
    }
    return merged;
}

}  // namespace lullwick
