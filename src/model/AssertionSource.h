#pragma once

#include <optional>
#include <string>

#include "model/Assertion.h"
#include "base/Result.h"
#include "base/Types.h"

namespace lullwick {

// Where the Summary and Details readings come from: pmset on macOS, the Linux desktop's
// services on Linux. Synchronous; the models give each source its own serial executor.
class AssertionSource {
public:
    virtual ~AssertionSource() = default;

    // The words that explain this source's readings, even before the first one arrives.
    virtual const Words& words() const = 0;
    // One complete reading, or the one-sentence text the error box shows.
    virtual Result<AssertionsSnapshot, std::string> readAssertions() const = 0;
    // The settings listing the Details tab shows after the reading; empty when there is
    // none or it could not be read. Linux readings carry their settings themselves.
    virtual std::string readSettings() const = 0;
    // The name of a "Created for" process; absent on any problem.
    virtual std::optional<std::string> lookUpName(Pid pid) const = 0;
};

}  // namespace lullwick
