// Golden reports of Linux readings (GoldenSupport.h says how a case is compared).
//
//   linux/CASE.reading.json a Linux reading and its restart evidence (ReadingJson.h)
//
// Each gives CASE.summary.txt, CASE.details.txt, CASE.restart.txt and the same three as
// .json; a reading that could not reach logind gives CASE.error.txt in place of the
// Summary and Details.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GoldenSupport.h"

#include "ReadingJson.h"
#include "linux/LinuxRows.h"
#include "linux/LinuxSections.h"
#include "linux/LinuxRestartRanking.h"
#include "linux/LinuxWords.h"
#include "reports/Clipboards.h"
#include "reports/JsonReports.h"

namespace lullwick::golden {
namespace {

class LinuxGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(LinuxGolden, ReportsMatch) {
    const GoldenCase& c = GetParam();
    const testing::LinuxCase input = testing::linuxCaseFromJson(readText(c.input));
    // A reading that could not reach the system's power service shows only its error,
    // as the window and the command line do; the restart analysis still runs.
    const std::optional<std::string> error = linuxdesktop::readingError(input.reading);
    const AssertionsSnapshot snapshot = linuxdesktop::classifyReading(input.reading);

    linuxrestart::LinuxRestartEvidence evidence;
    evidence.reading = input.reading;
    evidence.packageLocks = input.packageLocks;
    evidence.files = input.files;
    evidence.runningApps = input.runningApps;
    RestartAnalysis analysis;
    analysis.words = &linuxWords();
    analysis.ranAt = kCaseTime;
    analysis.findings = linuxrestart::rankLinuxRestart(evidence);
    analysis.someEvidenceUnseen = !linuxrestart::unseenEvidence(evidence).empty();

    const std::string source(linuxWords().texts.liveSourceName);
    if (error) {
        expectReport(c, "error.txt", *error + "\n");
    } else {
        expectReport(c, "summary.txt", SummaryClipboard::text(snapshot, {}, kUsEnglishUtc));
        expectReport(c, "details.txt", DetailsClipboard::text(snapshot, "", linuxWords()));
        expectReport(c, "summary.json", jsonreports::summary(snapshot, {}, source, kUsEnglishUtc));
        expectReport(c, "details.json", jsonreports::details(snapshot, "", source, kUsEnglishUtc));
    }
    expectReport(c, "restart.txt", RestartClipboard::text(analysis, kUsEnglishUtc));
    expectReport(c, "restart.json", jsonreports::restart(analysis, kUsEnglishUtc));
}

INSTANTIATE_TEST_SUITE_P(Cases, LinuxGolden, ::testing::ValuesIn(casesIn("linux", ".reading.json")),
                         testName);

// The cases whose reading stands (one that failed has no Details JSON).
std::vector<GoldenCase> linuxCasesWithReadings() {
    std::vector<GoldenCase> cases;
    for (GoldenCase& c : casesIn("linux", ".reading.json")) {
        if (!linuxdesktop::readingError(testing::linuxCaseFromJson(readText(c.input)).reading)) {
            cases.push_back(std::move(c));
        }
    }
    return cases;
}

class LinuxGoldenReading : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(LinuxGoldenReading, DetailsJsonReopensAsTheSameReading) {
    const testing::LinuxCase input = testing::linuxCaseFromJson(readText(GetParam().input));
    expectJsonReopensTheSame(linuxdesktop::classifyReading(input.reading), "");
}

TEST_P(LinuxGoldenReading, SummaryJsonReopensAsTheSameSummary) {
    const testing::LinuxCase input = testing::linuxCaseFromJson(readText(GetParam().input));
    expectSummaryJsonReopensTheSame(linuxdesktop::classifyReading(input.reading));
}

INSTANTIATE_TEST_SUITE_P(Cases, LinuxGoldenReading, ::testing::ValuesIn(linuxCasesWithReadings()), testName);

}  // namespace
}  // namespace lullwick::golden
