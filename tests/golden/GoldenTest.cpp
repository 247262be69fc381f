// Golden reports: each case is an input file beside the exact reports it gives.
//
//   mac/CASE.listing.txt    a saved `pmset -g assertions` listing; beside it, optional:
//                           CASE.settings.txt (`pmset -g`), CASE.names.txt ("PID NAME" per
//                           line: the created-for names a refresh resolves),
//                           CASE.log.txt (what `log show` prints for the restart analysis),
//                           CASE.apps.txt ("PID NAME [BUNDLE]" per line: the running apps)
//   linux/CASE.reading.json a Linux reading and its restart evidence (ReadingJson.h)
//
// Each gives CASE.summary.txt, CASE.details.txt, CASE.restart.txt and the same three as
// .json; a Linux reading that could not reach logind gives CASE.error.txt in place of
// the Summary and Details. A mismatch writes CASE.REPORT.fail beside the expected file and prints a unified
// diff; LULLWICK_GOLDEN_UPDATE=1 writes the expected files instead, for review in git.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "../mac/RestartTestSupport.h"
#include "ReadingJson.h"
#include "mac/SavedListing.h"
#include "model/SavedReading.h"
#include "linux/LinuxFiling.h"
#include "linux/LinuxWords.h"
#include "mac/MacWords.h"
#include "linux/LinuxRestartRanking.h"
#include "base/Text.h"
#include "reports/Clipboards.h"
#include "reports/JsonReports.h"

namespace lullwick {
namespace {

namespace fs = std::filesystem;
using testing::exited;
using testing::readFile;
using testing::ScriptedRunner;

const LocaleSettings kUsEnglishUtc{"en_US", "UTC"};
// Thursday, December 17, 2026, 10:02:46 UTC: when every saved listing was captured and
// every analysis ran.
const Timestamp kCaseTime{std::chrono::seconds(1797501766)};

const fs::path kGoldenDir{LULLWICK_GOLDEN_DIR};

struct GoldenCase {
    std::string platform;  // "mac" or "linux", the folder
    std::string name;
    fs::path input;

    fs::path beside(std::string_view suffix) const {
        return input.parent_path() / (name + std::string(suffix));
    }
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.platform << '/' << c.name; }

std::vector<GoldenCase> casesIn(const std::string& platform, std::string_view inputSuffix) {
    std::vector<GoldenCase> cases;
    for (const auto& entry : fs::directory_iterator(kGoldenDir / platform)) {
        const std::string file = entry.path().filename().string();
        if (file.size() <= inputSuffix.size() || !file.ends_with(inputSuffix)) continue;
        cases.push_back({platform, file.substr(0, file.size() - inputSuffix.size()), entry.path()});
    }
    std::sort(cases.begin(), cases.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return cases;
}

std::optional<std::string> readIfThere(const fs::path& path) {
    if (!fs::exists(path)) return std::nullopt;
    return readFile(path.string());
}

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// "PID REST" lines; REST split once more on the first space when `split` is set.
std::vector<std::pair<Pid, std::string>> pidLines(const std::string& text) {
    std::vector<std::pair<Pid, std::string>> lines;
    for (std::string_view line : text::splitLines(text)) {
        const std::size_t space = line.find(' ');
        if (line.empty() || space == std::string_view::npos) continue;
        lines.emplace_back(*text::parseInt64(line.substr(0, space)), std::string(line.substr(space + 1)));
    }
    return lines;
}

// Compares one report with its expected file, or writes that file when asked to.
void expectReport(const GoldenCase& c, std::string_view report, const std::string& actual) {
    const fs::path expected = c.beside("." + std::string(report));
    const fs::path failed = fs::path(expected.string() + ".fail");
    if (std::getenv("LULLWICK_GOLDEN_UPDATE") != nullptr) {
        writeText(expected, actual);
        fs::remove(failed);
        return;
    }
    const auto want = readIfThere(expected);
    if (want && *want == actual) {
        fs::remove(failed);
        return;
    }
    writeText(failed, actual);
    std::string diff;
    if (want) {
        const ProcessResult run =
            PosixProcessRunner().run("/usr/bin/diff", {"-u", expected.string(), failed.string()});
        diff = run.standardOutput;
    }
    ADD_FAILURE() << (want ? "differs from " : "has no expected file ") << expected.string()
                  << " (got " << failed.string() << "; LULLWICK_GOLDEN_UPDATE=1 rewrites it)\n"
                  << diff;
}

// Test names allow letters, digits and underscores only.
std::string testName(const ::testing::TestParamInfo<GoldenCase>& info) {
    std::string name = info.param.name;
    std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
    return name;
}

class MacGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(MacGolden, ReportsMatch) {
    const GoldenCase& c = GetParam();
    AssertionsSnapshot snapshot = maclisting::snapshotOf(SavedFile{readFile(c.input.string()), kCaseTime});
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

// The Details JSON of a reading, saved and opened again, is the same reading: the same
// Summary, Details and JSON. (A saved reading's pids name nothing here, so no names.)
void expectJsonReopensTheSame(const AssertionsSnapshot& snapshot, std::string_view settings) {
    const std::string json = jsonreports::details(snapshot, settings, "saved.json", kUsEnglishUtc);
    const auto reopened = savedreading::read(SavedFile{json, Timestamp{}}, "saved.json", savedreading::savedReaders());
    ASSERT_TRUE(reopened) << reopened.error().message;
    const AssertionsSnapshot& again = reopened.value().snapshot;
    const std::string settingsAgain = reopened.value().settings.value_or("");
    EXPECT_EQ(SummaryClipboard::text(again, {}, kUsEnglishUtc), SummaryClipboard::text(snapshot, {}, kUsEnglishUtc));
    EXPECT_EQ(DetailsClipboard::text(again, settingsAgain, *again.words),
              DetailsClipboard::text(snapshot, settings, *snapshot.words));
    EXPECT_EQ(jsonreports::summary(again, {}, "saved.json", kUsEnglishUtc),
              jsonreports::summary(snapshot, {}, "saved.json", kUsEnglishUtc));
    EXPECT_EQ(jsonreports::details(again, settingsAgain, "saved.json", kUsEnglishUtc), json);
}

TEST_P(MacGolden, DetailsJsonReopensAsTheSameReading) {
    const GoldenCase& c = GetParam();
    const AssertionsSnapshot snapshot = maclisting::snapshotOf(SavedFile{readFile(c.input.string()), kCaseTime});
    expectJsonReopensTheSame(snapshot, readIfThere(c.beside(".settings.txt")).value_or(""));
}

INSTANTIATE_TEST_SUITE_P(Cases, MacGolden, ::testing::ValuesIn(casesIn("mac", ".listing.txt")),
                         testName);

class LinuxGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(LinuxGolden, ReportsMatch) {
    const GoldenCase& c = GetParam();
    const testing::LinuxCase input = testing::linuxCaseFromJson(readFile(c.input.string()));
    // A reading that could not reach the system's power service shows only its error,
    // as the window and the command line do; the restart analysis still runs.
    const std::optional<std::string> error = linuxdesktop::readingError(input.reading);
    const AssertionsSnapshot snapshot = linuxdesktop::fileReading(input.reading);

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

    const std::string source(linuxWords().liveSourceName);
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
        if (!linuxdesktop::readingError(testing::linuxCaseFromJson(readFile(c.input.string())).reading)) {
            cases.push_back(std::move(c));
        }
    }
    return cases;
}

class LinuxGoldenReading : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(LinuxGoldenReading, DetailsJsonReopensAsTheSameReading) {
    const testing::LinuxCase input = testing::linuxCaseFromJson(readFile(GetParam().input.string()));
    expectJsonReopensTheSame(linuxdesktop::fileReading(input.reading), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, LinuxGoldenReading, ::testing::ValuesIn(linuxCasesWithReadings()), testName);

}  // namespace
}  // namespace lullwick
