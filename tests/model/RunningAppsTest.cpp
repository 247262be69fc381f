#include <gtest/gtest.h>

#include <ostream>

#include "model/RunningApps.h"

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
    EXPECT_EQ(regularApplications(apps, std::nullopt),
              (std::vector<RunningAppInfo>{{"Mail", "com.apple.mail", 10}}));
}

// What the workspace hands over, whichever platform read it, and what is kept.
struct FilterCase {
    std::string name;
    std::vector<WorkspaceApplication> apps;
    std::optional<std::string> own;
    std::vector<RunningAppInfo> expected;
};

void PrintTo(const FilterCase& c, std::ostream* out) { *out << c.name; }

class RegularApplicationsTable : public ::testing::TestWithParam<FilterCase> {};

TEST_P(RegularApplicationsTable, KeepsWhatTheListShows) {
    EXPECT_EQ(regularApplications(GetParam().apps, GetParam().own), GetParam().expected);
}

const std::string kOwn = "app.lullwick.Lullwick";

INSTANTIATE_TEST_SUITE_P(
    Cases, RegularApplicationsTable,
    ::testing::Values(
        FilterCase{"emptyList", {}, kOwn, {}},
        FilterCase{"onlyAgentsAndBackgroundApps",
                   {app("Dock", "com.apple.dock", 1, ActivationPolicy::accessory),
                    app("Spotlight", "com.apple.Spotlight", 2, ActivationPolicy::accessory),
                    app("mds", "com.apple.mds", 3, ActivationPolicy::prohibited)},
                   kOwn,
                   {}},
        // The workspace's order stands: the finding sorts by name later, by itself.
        FilterCase{"workspaceOrderIsKept",
                   {app("Safari", "com.apple.Safari", 9), app("Finder", "com.apple.finder", 2),
                    app("Mail", "com.apple.mail", 5)},
                   kOwn,
                   {{"Safari", "com.apple.Safari", 9}, {"Finder", "com.apple.finder", 2}, {"Mail", "com.apple.mail", 5}}},
        // Identifiers compare exactly: another case is another program.
        FilterCase{"ownIdentifierComparedExactly",
                   {app("Lullwick", kOwn, 4), app("Other", "App.Lullwick.Lullwick", 6)},
                   kOwn,
                   {{"Other", "App.Lullwick.Lullwick", 6}}},
        // An unbundled program (no identifier of its own) keeps every bundled app.
        FilterCase{"noOwnIdentifierKeepsBundledApps",
                   {app("Mail", "com.apple.mail", 5), app("Script", std::nullopt, 7)},
                   std::nullopt,
                   {{"Mail", "com.apple.mail", 5}}},
        // A name that is present counts, even when empty; two apps may share a name.
        FilterCase{"emptyAndRepeatedNamesAreNames",
                   {app("", "com.example.blank", 8), app("Notes", "com.apple.Notes", 10),
                    app("Notes", "com.example.notes", 11)},
                   kOwn,
                   {{"", "com.example.blank", 8}, {"Notes", "com.apple.Notes", 10}, {"Notes", "com.example.notes", 11}}},
        FilterCase{"unicodeNamesPassUnchanged",
                   {app("Übersicht", "tracesOf.Uebersicht", 12), app("日本語", "com.example.ja", 13)},
                   kOwn,
                   {{"Übersicht", "tracesOf.Uebersicht", 12}, {"日本語", "com.example.ja", 13}}}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return info.param.name; });

class FakeWorkspace final : public Workspace {
public:
    std::vector<WorkspaceApplication> apps;
    std::optional<std::string> own;
    std::vector<WorkspaceApplication> runningApplications() const override { return apps; }
    std::optional<std::string> mainBundleIdentifier() const override { return own; }
};

TEST(RunningRegularApplications, UsesTheWorkspacesOwnIdentifier) {
    FakeWorkspace workspace;
    workspace.own = "org.example.me";
    workspace.apps = {app("Me", "org.example.me", 1), app("Other", "org.example.other", 2)};
    EXPECT_EQ(runningRegularApplications(workspace),
              (std::vector<RunningAppInfo>{{"Other", "org.example.other", 2}}));
}

}  // namespace
}  // namespace lullwick
