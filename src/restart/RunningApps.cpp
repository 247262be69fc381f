#include "restart/RunningApps.h"

namespace lullwick {

std::vector<RunningAppInfo> regularApplications(const std::vector<WorkspaceApplication>& apps,
                                                const std::optional<std::string>& ownBundleID) {
    std::vector<RunningAppInfo> result;
    for (const WorkspaceApplication& app : apps) {
        if (app.activationPolicy != ActivationPolicy::regular) continue;
        if (!app.localizedName) continue;
        // Optional equality: two absent identifiers are equal, so an unidentified
        // program is taken for this one and left out, as the desktop itself does.
        if (app.bundleIdentifier == ownBundleID) continue;
        result.push_back(RunningAppInfo{*app.localizedName, app.bundleIdentifier, app.pid});
    }
    return result;
}

std::vector<RunningAppInfo> runningRegularApplications(const Workspace& workspace) {
    return regularApplications(workspace.runningApplications(), workspace.mainBundleIdentifier());
}

}  // namespace lullwick
