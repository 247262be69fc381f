#pragma once

#include <vector>

#include "model/RestartTypes.h"

namespace lullwick {

// Where a restart analysis comes from when it is not the macOS evidence: what Linux
// records about a coming restart. Synchronous; the restart model runs it on a serial
// executor of its own.
class RestartSource {
public:
    virtual ~RestartSource() = default;

    // One analysis, ranked, with the running applications the caller listed.
    virtual RestartAnalysis analyze(const std::vector<RunningAppInfo>& runningApps) const = 0;
    // The action of the previous-shutdown card: the analysis again, with what that
    // shutdown's record says in place of the card's first line.
    virtual RestartAnalysis readPreviousShutdown(const RestartAnalysis& analysis) const = 0;
};

}  // namespace lullwick
