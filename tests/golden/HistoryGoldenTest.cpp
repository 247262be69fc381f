// Golden stories of saved `pmset -g log` text (GoldenSupport.h says how a case is
// compared). Each history/mac/CASE.pmset-log.txt is shaped from public logs of real Macs;
// its story is told for the default span, as at kCaseTime, and gives
// CASE.history.txt and CASE.history.json.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GoldenSupport.h"

#include "../tools/SchemaCheck.h"
#include "mac/PmsetLogHistory.h"
#include "model/HistoryStory.h"
#include "reports/HistoryReport.h"

namespace lullwick::golden {
namespace {

class MacHistoryGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(MacHistoryGolden, StoryMatchesExpected) {
    const GoldenCase& c = GetParam();
    HistoryQuery query;
    query.now = kCaseTime;
    HistoryReading reading = PmsetLogHistorySource::parse(readText(c.input), query);
    reading.sourceName = c.input.filename().string();
    const HistoryStory story = tellHistory(reading);
    expectReport(c, "history.txt", historyreport::text(story, kUsEnglishUtc));
    const std::string json = historyreport::json(story, kUsEnglishUtc);
    expectReport(c, "history.json", json);
    testing::SchemaCheck check;
    if (const std::string why = check.unavailable(); !why.empty()) GTEST_SKIP() << why;
    EXPECT_EQ(check.problems({json}), std::vector<std::string>(1));
}

INSTANTIATE_TEST_SUITE_P(Cases, MacHistoryGolden, ::testing::ValuesIn(casesIn("history/mac", ".pmset-log.txt")),
                         testName);

}  // namespace
}  // namespace lullwick::golden
