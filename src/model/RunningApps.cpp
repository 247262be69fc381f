#include "model/RunningApps.h"

#include <algorithm>

#include "base/Text.h"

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

std::vector<RestartFinding> runningAppsFinding(const std::vector<RunningAppInfo>& apps,
                                               const RunningAppsWords& words) {
    if (apps.empty()) return {};

    std::vector<std::string> names;
    names.reserve(apps.size());
    for (const RunningAppInfo& app : apps) names.push_back(app.name);
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return text::localizedCaseInsensitiveCompare(a, b) < 0;
    });

    std::string detail(words.detailHead);
    detail += text::join(names, ", ");
    return {RestartFinding::make(RestartSeverity::info, std::string(words.source),
                                 words.title(apps.size()), std::move(detail),
                                 std::string(words.advice))};
}

}  // namespace lullwick
