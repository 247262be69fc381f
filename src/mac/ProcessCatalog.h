#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/ProcessInfo.h"

namespace lullwick {

namespace ProcessCatalog {

// The built-in table in its fixed order (keys lower case), built once on first use.
const std::vector<std::pair<std::string, ProcessInfo>>& entries();

// Exact match of the lower-cased name first, then the first entry whose key followed
// by "-" or "_" begins it. The entry lives as long as the program; null when none.
const ProcessInfo* find(std::string_view processName);
// The same entry, copied.
std::optional<ProcessInfo> info(std::string_view processName);

}  // namespace ProcessCatalog
}  // namespace lullwick
