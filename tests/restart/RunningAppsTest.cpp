/*
 * Checks which entries of the workspace's application list are kept as running apps: those with a
 * regular policy, a name, and an identifier other than the program's own. The filter is called
 * directly with literal lists first, then through a fake workspace that supplies both the list and
 * the own identifier.
 */
#include <gtest/gtest.h>

#include "restart/RunningApps.h"

namespace lullwick {
namespace {

WorkspaceApplication app(std::optional<std::string> name, std::optional<std::string> id, Pid pid,
                         ActivationPolicy policy = ActivationPolicy::regular) {
    return WorkspaceApplication{std::move(name), std::move(id), pid, policy};
}

TEST(RegularApplications, KeepsNamedRegularAppsOtherThanThisOneInWorkspaceOrder) {
    const std::vector<WorkspaceApplication> apps{
        app("Preview", "com.apple.Preview", 30),
        app("Dock", "com.apple.dock", 31, ActivationPolicy::accessory),
        app("Helper", "com.example.helper", 32, ActivationPolicy::prohibited),
        app(std::nullopt, "com.example.nameless", 33),
        app("Lullwick", "app.lullwick.Lullwick", 34),
        app("Mail", "com.apple.mail", 10),
        app("Script", std::nullopt, 35),
    };
    // Three of seven remain. Dock and Helper fall to their policy, one entry to its missing name,
    // Lullwick to its identifier. Mail has the lowest pid yet stays behind Preview, so nothing is
    // sorted.
    EXPECT_EQ(regularApplications(apps, std::string("app.lullwick.Lullwick")),
              (std::vector<RunningAppInfo>{{"Preview", "com.apple.Preview", 30},
                                           {"Mail", "com.apple.mail", 10},
                                           {"Script", std::nullopt, 35}}));
}

TEST(RegularApplications, TwoAbsentIdentifiersCountAsTheSameProgram) {
    const std::vector<WorkspaceApplication> apps{
        app("Script", std::nullopt, 35),
        app("Mail", "com.apple.mail", 10),
    };
    // Script, kept above when an own identifier was given, is dropped here because absent equals
    // absent.
    EXPECT_EQ(regularApplications(apps, std::nullopt),
              (std::vector<RunningAppInfo>{{"Mail", "com.apple.mail", 10}}));
}

class FakeWorkspace final : public Workspace {
public:
    std::vector<WorkspaceApplication> apps;
    std::optional<std::string> own;
    std::vector<WorkspaceApplication> runningApplications() const override { return apps; }
    std::optional<std::string> mainBundleIdentifier() const override { return own; }
};

TEST(RunningRegularApplications, UsesTheWorkspacesOwnIdentifier) {
    FakeWorkspace workspace;
    // This differs from the identifier used above, so a fixed one in the code would let "Me"
    // through.
    workspace.own = "org.example.me";
    workspace.apps = {app("Me", "org.example.me", 1), app("Other", "org.example.other", 2)};
    EXPECT_EQ(runningRegularApplications(workspace),
              (std::vector<RunningAppInfo>{{"Other", "org.example.other", 2}}));
}

}  // namespace
}  // namespace lullwick
