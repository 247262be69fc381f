#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Workspace.h"
#include "restart/RestartTypes.h"

namespace lullwick {

// The regular applications with a localized name, leaving out the program itself
// (two absent identifiers count as equal), in the workspace's order.
std::vector<RunningAppInfo> regularApplications(const std::vector<WorkspaceApplication>& apps,
                                                const std::optional<std::string>& ownBundleID);

// The same, read from a workspace.
std::vector<RunningAppInfo> runningRegularApplications(const Workspace& workspace);

}  // namespace lullwick
