#pragma once

#include <optional>
#include <string>

namespace lullwick {

// The explanation of one well-known process, from a platform's catalogue.
struct ProcessInfo {
    std::string headline;
    std::string explanation;
    std::optional<std::string> callToAction;

    bool operator==(const ProcessInfo&) const = default;
};

}  // namespace lullwick
