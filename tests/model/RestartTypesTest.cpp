#include <gtest/gtest.h>

#include "model/RestartTypes.h"

namespace lullwick {
namespace {

TEST(RestartSeverity, BuildsOnlyFromOneTwoAndThree) {
    const std::vector<std::pair<int, std::optional<RestartSeverity>>> cases{
        {-1, std::nullopt},
        {0, std::nullopt},
        {1, RestartSeverity::info},
        {2, RestartSeverity::possible},
        {3, RestartSeverity::likely},
        {4, std::nullopt},
    };
    for (const auto& [raw, expected] : cases) {
        EXPECT_EQ(restartSeverityFromRawValue(raw), expected) << raw;
        if (expected) {
            EXPECT_EQ(rawValue(*expected), raw);
        }
    }
}

TEST(RestartSeverity, OrdersInfoBelowPossibleBelowLikely) {
    EXPECT_LT(RestartSeverity::info, RestartSeverity::possible);
    EXPECT_GT(RestartSeverity::possible, RestartSeverity::info);
    EXPECT_LT(RestartSeverity::possible, RestartSeverity::likely);
    EXPECT_FALSE(RestartSeverity::possible < RestartSeverity::possible);
    EXPECT_FALSE(RestartSeverity::possible > RestartSeverity::possible);
    EXPECT_EQ(RestartSeverity::possible, RestartSeverity::possible);
}

TEST(RestartFinding, TwoFindingsWithTheSameTextsAreDifferent) {
    const RestartFinding a = RestartFinding::make(RestartSeverity::possible, "src", "t", "d", "a");
    const RestartFinding b = RestartFinding::make(RestartSeverity::possible, "src", "t", "d", "a");
    EXPECT_NE(a.id, b.id);
    EXPECT_NE(a, b);

    RestartFinding copy = a;
    EXPECT_EQ(copy, a);
    copy.advice = std::string();
    EXPECT_NE(copy, a);  // empty advice is not the same as the original
    copy.advice.reset();
    EXPECT_NE(copy, a);  // nor is absent advice
}

TEST(RestartAnalysis, SplitsFindingsBySeverityAndLeavesInfoOut) {
    RestartAnalysis empty;
    EXPECT_TRUE(empty.likelyFindings().empty());
    EXPECT_TRUE(empty.possibleFindings().empty());

    RestartAnalysis onlyInfo;
    onlyInfo.findings.push_back(RestartFinding::make(RestartSeverity::info, "s", "t", "d", "a"));
    EXPECT_TRUE(onlyInfo.likelyFindings().empty());
    EXPECT_TRUE(onlyInfo.possibleFindings().empty());

    RestartAnalysis mixed;
    const auto likely = RestartFinding::make(RestartSeverity::likely, "s", "L", "d", "a");
    const auto possible1 = RestartFinding::make(RestartSeverity::possible, "s", "P1", "d", "a");
    const auto possible2 = RestartFinding::make(RestartSeverity::possible, "s", "P2", "d", std::nullopt);
    const auto info = RestartFinding::make(RestartSeverity::info, "s", "I", "d", "a");
    mixed.findings = {likely, possible1, possible2, info};
    EXPECT_EQ(mixed.likelyFindings(), std::vector<RestartFinding>{likely});
    EXPECT_EQ(mixed.possibleFindings(), (std::vector<RestartFinding>{possible1, possible2}));
    EXPECT_EQ(mixed.findings.size(), 4u);  // reading the lists leaves the analysis as it was
}

}  // namespace
}  // namespace lullwick
