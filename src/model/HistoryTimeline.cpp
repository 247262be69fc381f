#include "model/HistoryTelling.h"

#include <algorithm>

// The timeline of a machine's story: where its awake stretches were held awake.
namespace lullwick {

// The awake stretches that a lock or an unanswered ask kept from sleeping.
std::vector<HistoryStretch> withHeld(const std::vector<HistoryStretch>& raw,
                                     std::vector<std::pair<Timestamp, Timestamp>> held) {
    std::sort(held.begin(), held.end());
    std::vector<HistoryStretch> out;
    for (const HistoryStretch& s : raw) {
        if (s.state != HistoryState::awake) {
            out.push_back(s);
            continue;
        }
        Timestamp at = s.from;
        for (const auto& [hFrom, hTo] : held) {
            const Timestamp a = std::max(hFrom, at), b = std::min(hTo, s.to);
            if (a >= b) continue;
            if (a > at) out.push_back({at, a, HistoryState::awake});
            out.push_back({a, b, HistoryState::heldAwake});
            at = b;
        }
        if (s.to > at) out.push_back({at, s.to, HistoryState::awake});
    }
    std::vector<HistoryStretch> merged;
    for (const HistoryStretch& s : out) {
        if (s.to <= s.from) continue;
        if (!merged.empty() && merged.back().state == s.state && merged.back().to == s.from) {
            merged.back().to = s.to;
        } else {
            merged.push_back(s);
        }
    }
    return merged;
}

}  // namespace lullwick
