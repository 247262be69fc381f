#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Workspace.h"
#include "model/RestartTypes.h"

namespace lullwick {

// The regular applications with a localized name, leaving out the program itself
// (two absent identifiers count as equal), in the workspace's order.
std::vector<RunningAppInfo> regularApplications(const std::vector<WorkspaceApplication>& apps,
                                                const std::optional<std::string>& ownBundleID);

// The same, read from a workspace.
std::vector<RunningAppInfo> runningRegularApplications(const Workspace& workspace);

// The words of the running-applications finding; each platform brings its own.
struct RunningAppsWords {
    std::string_view source;
    std::string (*title)(std::size_t count);
    std::string_view detailHead;  // followed directly by the name list
    std::string_view advice;
};

// One `info` finding naming the applications, sorted case-insensitively in the user's
// locale (stable, duplicates kept) and joined with ", "; nothing for an empty list.
std::vector<RestartFinding> runningAppsFinding(const std::vector<RunningAppInfo>& apps,
                                               const RunningAppsWords& words);

}  // namespace lullwick
