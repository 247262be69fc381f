#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>

namespace lullwick {

using Pid = std::int64_t;
using Timestamp = std::chrono::system_clock::time_point;
using ResolvedNames = std::map<Pid, std::string>;

}  // namespace lullwick
