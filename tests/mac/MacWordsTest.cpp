// What the macOS words decide in the shared reports: which catalogue a created-for
// process is looked up in, and the restart verdict for several likely causes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PMSetTestSupport.h"
#include "mac/MacWords.h"
#include "reports/RestartPresentation.h"
#include "reports/SummaryRules.h"

namespace lullwick {
namespace {

TEST(MacWordsTest, ACreatedForProcessInTheProcessCatalogueSpeaksForTheRow) {
    const ResolvedNames names = {{812, "Safari"}, {900, "Spotify"}};
    struct Case {
        const char* name;
        testing::EntryFields fields;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"catalogued created-for process",
         {1, "Worker", "PreventUserIdleSystemSleep", "00:00:01", "Named reason", "Created for PID: 900."},
         "Spotify is playing or holding a session"},
        {"created-for process resolved but not catalogued",
         {215, "coreaudiod", "PreventUserIdleSystemSleep", "00:00:01", std::nullopt, "Created for PID: 812"},
         "An audio device or routing session is active"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(summary::rowTitle(testing::rowOfEntry(c.fields), names, macWords()), c.expected);
    }
}

// The macOS screens keep one verdict however many causes are likely.
TEST(MacWordsTest, TheRestartVerdictNamesOneCauseHoweverManyAreLikely) {
    for (int likely : {1, 2}) {
        SCOPED_TRACE(likely);
        RestartAnalysis analysis;
        analysis.words = &macWords();
        for (int i = 0; i < likely; ++i) {
            analysis.findings.push_back(RestartFinding::make(RestartSeverity::likely, "s", "t", "d", std::nullopt));
        }
        EXPECT_EQ(restartpresentation::verdict(analysis).text, "Found a likely cause that's holding up restart.");
    }
}

}  // namespace
}  // namespace lullwick
