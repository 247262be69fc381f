// Golden reports of saved macOS listings (GoldenSupport.h says how a case is compared).
//
//   mac/CASE.listing.txt    a saved `pmset -g assertions` listing; beside it, optional:
//                           CASE.settings.txt (`pmset -g`), CASE.names.txt ("PID NAME" per
//                           line: the created-for names a refresh resolves),
//                           CASE.log.txt (what `log show` prints for the restart analysis),
//                           CASE.apps.txt ("PID NAME [BUNDLE]" per line: the running apps)
//
// Each gives CASE.summary.txt, CASE.details.txt, CASE.restart.txt and the same three as
// .json. A mismatch writes CASE.REPORT.fail beside the expected file and prints a unified
// diff; LULLWICK_GOLDEN_UPDATE=1 writes the expected files instead, for review in git.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GoldenSupport.h"

#include "../mac/RestartTestSupport.h"
#include "base/Text.h"
#include "mac/MacWords.h"
#include "mac/SavedListing.h"
#include "reports/Clipboards.h"
#include "reports/JsonReports.h"

namespace lullwick::golden {
namespace {

using testing::exited;
using testing::ScriptedRunner;

// "PID REST" lines.
std::vector<std::pair<Pid, std::string>> pidLines(const std::string& text) {
    std::vector<std::pair<Pid, std::string>> lines;
    for (std::string_view line : text::splitLines(text)) {
        const std::size_t space = line.find(' ');
        if (line.empty() || space == std::string_view::npos) continue;
        lines.emplace_back(*text::parseInt64(line.substr(0, space)), std::string(line.substr(space + 1)));
    }
    return lines;
}

class MacGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(MacGolden, ReportsMatch) {
    const GoldenCase& c = GetParam();
    AssertionsSnapshot snapshot = maclisting::snapshotOf(SavedFile{readText(c.input), kCaseTime});
    const std::string settings = readIfThere(c.beside(".settings.txt")).value_or("");
    ResolvedNames names;
    for (auto& [pid, name] : pidLines(readIfThere(c.beside(".names.txt")).value_or(""))) names.emplace(pid, name);

    auto runner = std::make_shared<ScriptedRunner>();
    if (auto log = readIfThere(c.beside(".log.txt"))) runner->answers[RestartBlockerService::logPath] = exited(0, *log);
    std::vector<RunningAppInfo> apps;
    for (auto& [pid, rest] : pidLines(readIfThere(c.beside(".apps.txt")).value_or(""))) {
        const std::size_t space = rest.find(' ');
        RunningAppInfo app{rest.substr(0, space), std::nullopt, pid};
        if (space != std::string::npos) app.bundleID = rest.substr(space + 1);
        apps.push_back(app);
    }
    const RestartBlockerService service({runner, (c.beside(".no-reports")).string(), "", [] { return kCaseTime; }});
    RestartAnalysis analysis = service.analyze(snapshot, apps);
    analysis.words = &macWords();

    const std::string source = c.input.filename().string();
    expectReport(c, "summary.txt", SummaryClipboard::text(snapshot, names, kUsEnglishUtc));
    expectReport(c, "details.txt", DetailsClipboard::text(snapshot, settings, macWords()));
    expectReport(c, "restart.txt", RestartClipboard::text(analysis, kUsEnglishUtc));
    expectReport(c, "summary.json", jsonreports::summary(snapshot, names, source, kUsEnglishUtc));
    expectReport(c, "details.json", jsonreports::details(snapshot, settings, source, kUsEnglishUtc));
    expectReport(c, "restart.json", jsonreports::restart(analysis, kUsEnglishUtc));
}

TEST_P(MacGolden, DetailsJsonReopensAsTheSameReading) {
    const GoldenCase& c = GetParam();
    const AssertionsSnapshot snapshot = maclisting::snapshotOf(SavedFile{readText(c.input), kCaseTime});
    expectJsonReopensTheSame(snapshot, readIfThere(c.beside(".settings.txt")).value_or(""));
}

TEST_P(MacGolden, SummaryJsonReopensAsTheSameSummary) {
    expectSummaryJsonReopensTheSame(maclisting::snapshotOf(SavedFile{readText(GetParam().input), kCaseTime}));
}

INSTANTIATE_TEST_SUITE_P(Cases, MacGolden, ::testing::ValuesIn(casesIn("mac", ".listing.txt")),
                         testName);

}  // namespace
}  // namespace lullwick::golden
