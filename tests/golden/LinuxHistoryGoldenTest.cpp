// Golden stories of real journal files. Each history/linux/CASE.journal-export folder
// holds one machine's night per HOST.export, in the journal's export format; the real
// systemd-journal-remote writes each into a journal file of a folder, and the story is
// read back from that folder through sd-journal, for the default span as at kCaseTime.
// It gives CASE.history.txt and CASE.history.json.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GoldenSupport.h"

#include "../support/TempDir.h"
#include "../tools/SchemaCheck.h"
#include "base/ProcessRunner.h"
#include "linux/JournalHistory.h"
#include "model/HistoryStory.h"
#include "reports/HistoryReport.h"

namespace lullwick::golden {
namespace {

namespace fs = std::filesystem;

constexpr const char* kJournalRemote = "/lib/systemd/systemd-journal-remote";

// The folder of journal files systemd-journal-remote makes of a case's export files.
void writeJournals(const fs::path& exports, const testing::TempDir& into) {
    PosixProcessRunner runner;
    for (const auto& entry : fs::directory_iterator(exports)) {
        if (entry.path().extension() != ".export") continue;
        const std::string journal = into / (entry.path().stem().string() + ".journal");
        // The converter reads standard input when given no file; the runner passes ours
        // on, so the file is named.
        const ProcessResult made =
            runner.run(kJournalRemote, {"--output=" + journal, "--split-mode=none", entry.path().string()});
        ASSERT_TRUE(made.launched()) << *made.launchError;
        ASSERT_EQ(made.exitStatus, 0) << made.standardError;
    }
}

class LinuxHistoryGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(LinuxHistoryGolden, StoryFromJournalFilesMatchesExpected) {
    const GoldenCase& c = GetParam();
    if (!fs::exists(kJournalRemote)) GTEST_SKIP() << "systemd-journal-remote is not installed";
    testing::TempDir journals;
    writeJournals(c.input, journals);
    if (HasFatalFailure()) return;

    HistoryQuery query;
    query.now = kCaseTime;
    query.directory = journals.path();
    auto read = linuxhistory::JournalHistorySource().read(query);
    ASSERT_TRUE(read.ok()) << read.error().message;
    HistoryReading reading = std::move(read).value();
    reading.sourceName = c.name;  // not the throw-away folder
    const HistoryStory story = tellHistory(reading);
    expectReport(c, "history.txt", historyreport::text(story, kUsEnglishUtc));
    const std::string json = historyreport::json(story, kUsEnglishUtc);
    expectReport(c, "history.json", json);
    testing::SchemaCheck check;
    if (const std::string why = check.unavailable(); !why.empty()) GTEST_SKIP() << why;
    EXPECT_EQ(check.problems({json}), std::vector<std::string>(1));
}

INSTANTIATE_TEST_SUITE_P(Cases, LinuxHistoryGolden,
                         ::testing::ValuesIn(casesIn("history/linux", ".journal-export")), testName);

}  // namespace
}  // namespace lullwick::golden
