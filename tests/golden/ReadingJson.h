#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "linux/LinuxReading.h"
#include "linux/PackageLocks.h"
#include "linux/RestartFiles.h"
#include "model/RestartTypes.h"

// A Linux reading, and the restart evidence beside it, written as JSON: the input of a
// golden case. Every field may be left out and keeps its default.
namespace lullwick::testing {

struct LinuxCase {
    linuxdesktop::LinuxReading reading;
    // Absent: not read, which the restart analysis names as unseen.
    std::optional<linuxrestart::PackageLockScan> packageLocks;
    std::optional<linuxrestart::RestartFiles> files;
    std::vector<RunningAppInfo> runningApps;
};

// Throws nlohmann::json::exception on a field of the wrong type.
LinuxCase linuxCaseFromJson(const std::string& text);

}  // namespace lullwick::testing
