#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/Assertion.h"
#include "base/Result.h"
#include "base/Types.h"

namespace lullwick {

// A reading that did not come: the one-sentence text the error box shows, and what the
// Details tab can still show of it (the sources tried and how each answered).
struct ReadingFailure {
    std::string message;
    std::vector<RawSection> details;
};

// Where the Summary and Details readings come from: pmset on macOS, the Linux desktop's
// services on Linux. Synchronous; the models give each source its own serial executor.
class AssertionSource {
public:
    virtual ~AssertionSource() = default;

    // The words that explain this source's readings, even before the first one arrives.
    virtual const Words& words() const = 0;
    // One complete reading, or why there is none.
    virtual Result<AssertionsSnapshot, ReadingFailure> readAssertions() const = 0;
    // The settings listing the Details tab shows after the reading; empty when there is
    // none or it could not be read. Linux readings carry their settings themselves.
    virtual std::string readSettings() const = 0;
    // The name of a "Created for" process; absent on any problem.
    virtual std::optional<std::string> lookUpName(Pid pid) const = 0;
};

}  // namespace lullwick
