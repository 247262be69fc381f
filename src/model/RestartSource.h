#pragma once

#include <optional>
#include <vector>

#include "model/RestartTypes.h"

namespace lullwick {

// Where a restart analysis comes from: the evidence a platform leaves of what holds a
// restart up. Synchronous; the restart model runs it on a serial executor of its own.
class RestartSource {
public:
    virtual ~RestartSource() = default;

    // The words that explain this source's analyses, even before the first one.
    virtual const Words& words() const = 0;

    // The assertions listing the analysis weighs, read first: the caller lists the running
    // applications after it arrives, so that they are at least as fresh. Absent where the
    // platform reads no such listing, or it could not be read (then it is simply less
    // evidence).
    virtual std::optional<AssertionsSnapshot> readListing() const = 0;
    // One analysis, ranked, from that listing and the running applications the caller
    // listed.
    virtual RestartAnalysis analyze(const std::optional<AssertionsSnapshot>& listing,
                                    const std::vector<RunningAppInfo>& runningApps) const = 0;
    // The action of the card that names the last shutdown's stall (the stall report on
    // macOS, the previous shutdown's record on Linux): the analysis again, with what that
    // record says.
    virtual RestartAnalysis readPreviousShutdown(const RestartAnalysis& analysis) const = 0;
    // Whether this analysis has such a record to read: false leaves the action undone.
    virtual bool canReadPreviousShutdown(const RestartAnalysis& analysis) const = 0;
};

}  // namespace lullwick
