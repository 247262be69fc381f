#include <gtest/gtest.h>

#include <filesystem>

#include "RestartTestSupport.h"
#include "mac/RestartBlockerService.h"

namespace lullwick {
namespace {

using testing::ScriptedRunner;
using testing::TempDir;
using testing::readFile;
using testing::writeFile;

RestartBlockerService serviceFor(const std::string& reportsDir, const std::string& temporaryDir,
                                 std::shared_ptr<ScriptedRunner> runner = std::make_shared<ScriptedRunner>()) {
    // The move gives up only this function's pointer. A caller that kept its own shared_ptr still
    // sees the calls the service makes.
    return RestartBlockerService(RestartBlockerService::Options{std::move(runner), reportsDir, temporaryDir, {}});
}

TEST(MostRecentStallReport, PicksTheGreatestStallReportName) {
    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::optional<std::string> latest;
    };
    // The suffix matches in any case but must end the name, so a.shutdownstall.bak is ignored.
    // Names compare byte by byte: 'Z' (0x5A) sorts below 'a' (0x61), so a.shutdownstall wins over
    // Z.shutdownstall.
    const std::vector<Case> cases{
        {"suffix in any case, other reports ignored", {"a.shutdownstall", "b.ShutdownStall", "c.ips"}, "b.ShutdownStall"},
        {"plain byte order puts capitals first", {"a.shutdownstall", "Z.shutdownstall"}, "a.shutdownstall"},
        {"upper-case suffix", {"x.SHUTDOWNSTALL", "readme.txt"}, "x.SHUTDOWNSTALL"},
        {"the name decides, not the date",
         {"shutdown_stall_2026-05-18-151846_Mac.shutdownStall", "shutdown_stall_2025-01-02-000000_Mac.shutdownStall"},
         "shutdown_stall_2026-05-18-151846_Mac.shutdownStall"},
        {"no stall reports", {"c.ips", "shutdownstall.txt", "a.shutdownstall.bak"}, std::nullopt},
        {"empty folder", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so files from the previous one can't win the comparison.
        TempDir reports;
        for (const std::string& file : c.files) writeFile(reports / file, "report");
        const std::optional<std::string> expected =
            c.latest ? std::optional<std::string>(reports / *c.latest) : std::nullopt;
        // The result is the full path, not the bare name.
        EXPECT_EQ(serviceFor(reports.path(), reports.path()).mostRecentStallReport(), expected);
    }

    TempDir temp;
    // A reports folder that is missing, or is really a plain file, means no report and not an
    // exception.
    EXPECT_FALSE(serviceFor(temp / "missing", temp.path()).mostRecentStallReport());
    writeFile(temp / "plain-file", "not a folder");
    EXPECT_FALSE(serviceFor(temp / "plain-file", temp.path()).mostRecentStallReport());
}

TEST(DateFromStallFilename, ReadsYearMonthAndDayOfTheFirstDatePart) {
    // Underscores separate the parts and hyphens the fields of a date. In
    // Stall_2024host_2023-12-31-000000_Mac the part 2024host has no month or day and is passed
    // over, giving December 31, 2023. The year is kept as text (2x), while month and day are read
    // as numbers, so 05 prints as 5 and +3 as March. The month must be 1 to 12; the day is not
    // checked against the calendar, so 32 stays, but twenty nines overflow and give no date.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"Stall_2024-03-05-101112_Host.shutdownstall", "on March 5, 2024"},
        {"shutdown_stall_2026-05-18-151846_Mac.shutdownStall", "on May 18, 2026"},
        {"x_2024-12-01.shutdownstall", std::nullopt},  // the day runs into the suffix
        {"x_2024-01-31", "on January 31, 2024"},
        {"x_2024-13-05", std::nullopt},
        {"x_2024-00-05", std::nullopt},
        {"x_2024-03", std::nullopt},
        {"x_2024", std::nullopt},
        {"Stall_Host.shutdownstall", std::nullopt},
        {"x_2024-03-32", "on March 32, 2024"},
        {"x_2024-03-x1", std::nullopt},
        {"x_2024-03- 5", std::nullopt},
        {"x_2024-+3-05", "on March 5, 2024"},
        {"x_2024-03--7", std::nullopt},  // the day field is empty: split at every hyphen
        {"x_2024-03-99999999999999999999", std::nullopt},
        {"Stall_2024host_2023-12-31-000000_Mac.shutdownstall", "on December 31, 2023"},
        {"__2024-07-04", "on July 4, 2024"},
        {"-2024-07-04_2019-02-03", "on February 3, 2019"},
        {"2x-03-04", "on March 4, 2x"},
        {"", std::nullopt},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(RestartBlockerService::dateFromStallFilename(name), expected) << name;
    }
}

TEST(StallFinding, TitlesTheReportWithItsDateOrRecently) {
    TempDir temp;
    const RestartBlockerService service = serviceFor(temp.path(), temp.path());
    const std::string dated = "Stall_2024-03-05-101112_Host.shutdownstall";
    // Only the path is used: nothing is created there. The date goes into the title, and the
    // detail quotes the file name without its folder.
    const RestartFinding finding = service.stallFinding("/Library/Logs/DiagnosticReports/" + dated);
    EXPECT_EQ(finding.severity, RestartSeverity::possible);
    EXPECT_EQ(finding.source, "Shutdown stall report");
    EXPECT_EQ(finding.title, "Your Mac stalled during a shutdown on March 5, 2024");
    EXPECT_EQ(finding.detail, std::string("macOS writes a “shutdown stall” report when a process hangs the shutdown sequence for roughly half a minute or more (") + dated + "). If your restarts are slow or look frozen, this is the forensic record of the last time it happened — and it names the process that hung, once decoded.");
    EXPECT_EQ(finding.advice, "Use “Decode latest stall report” below to see which process was responsible (it runs Apple's spindump tool and may ask for your password).");

    // Month 13 gives no date, so the title falls back to "recently", as it does for a name with no
    // date at all.
    EXPECT_EQ(service.stallFinding("/r/Stall_2024-13-05_Host.shutdownstall").title,
              "Your Mac stalled during a shutdown recently");
    EXPECT_EQ(service.stallFinding("/r/nodate.shutdownstall").title, "Your Mac stalled during a shutdown recently");
}

TEST(ExtractCulprit, TakesTheFirstProcessLineWithAName) {
    // The label must open its line after optional blanks and match in case, so "Parent Process:"
    // and "PROCESS:" don't count. A label with nothing after it is skipped in favour of a later
    // one. Spaces, tabs and no-break spaces around the name are trimmed, but a carriage return is
    // kept.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"Date: today\nProcess:          DPSubmissionService [1244]\nProcess: other [1]\n",
         "DPSubmissionService [1244]"},
        {"Process:\nProcess:   \t\nProcess: backupd [88]", "backupd [88]"},
        {"  \tProcess:\u00a0 mds [12] \t\n", "mds [12]"},
        {"Parent Process: launchd [1]\nResponsible Process: x\n", std::nullopt},
        {"process: lower [3]\nPROCESS: upper [4]", std::nullopt},
        {"Process:foo[5]\r\n", "foo[5]\r"},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(RestartBlockerService::extractCulprit(text), expected) << text;
    }
}

TEST(StallOutputFileName, IsStableForAPathAndTellsPathsApart) {
    // Two calls with one path must agree, so the name can depend on nothing that changes between
    // calls, such as a counter or the time.
    const std::string a = RestartBlockerService::stallOutputFileName("/r/a.shutdownstall");
    EXPECT_EQ(a, RestartBlockerService::stallOutputFileName("/r/a.shutdownstall"));
    EXPECT_NE(a, RestartBlockerService::stallOutputFileName("/r/b.shutdownstall"));
    ASSERT_TRUE(a.starts_with("lullwick-stall-") && a.ends_with(".txt")) << a;
    // The prefix is 15 characters and ".txt" is 4, so size minus 19 leaves the middle. The
    // assertion above must come first: on a shorter name the subtraction would wrap around.
    const std::string number = a.substr(15, a.size() - 19);
    EXPECT_FALSE(number.empty());
    EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << a;
}

// ---- decoding ---------------------------------------------------------------------

// spindump is stood in for by small shell scripts that get its five arguments; "$4"
// is the output path.
class DecodeStallReport : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no decode runs with an empty
    // directory path.
    void SetUp() override {
        ASSERT_FALSE(temporary.path().empty());
        ASSERT_FALSE(scripts.path().empty());
    }

    RestartBlockerService serviceWithStandIn(const std::optional<std::string>& script) {
        if (script) {
            // Kept out of the temporary directory, so that temporary.entries() lists only what the
            // service left there.
            const std::string path = scripts / "spindump.sh";
            writeFile(path, *script);
            runner->spindumpStandIn = path;
        }
        return serviceFor(scripts.path(), temporary.path(), runner);
    }

    const std::string report = "/Library/Logs/DiagnosticReports/shutdown_stall_2026-05-18-151846_Mac.shutdownStall";
    std::shared_ptr<ScriptedRunner> runner = std::make_shared<ScriptedRunner>();
    TempDir temporary;  // the user's temporary directory as the service sees it
    TempDir scripts;
};

TEST_F(DecodeStallReport, ReadsTheCulpritAndCleansUpWhateverHappens) {
    struct Case {
        const char* name;
        std::optional<std::string> script;  // absent: spindump cannot be started
        std::optional<std::string> culprit;
    };
    // What was written decides, not the exit status: the script that exits with 3 still yields its
    // culprit. The octal escapes \377 and \376 make two invalid bytes, and each becomes U+FFFD (EF
    // BF BD).
    const std::vector<Case> cases{
        {"report written",
         "printf 'Date/Time: 2026-05-18\\n\\nProcess:          DPSubmissionService [1244]\\n' > \"$4\"\n",
         "DPSubmissionService [1244]"},
        {"report written, then a failing exit", "printf 'Process: backupd [88]\\n' > \"$4\"\nexit 3\n",
         "backupd [88]"},
        {"report without a process line", "printf 'nothing here\\n' > \"$4\"\n", std::nullopt},
        {"no report written", "exit 0\n", std::nullopt},
        {"report that is not UTF-8", "printf 'Process: bad \\377\\376 [9]\\n' > \"$4\"\n",
         "bad \xef\xbf\xbd\xef\xbf\xbd [9]"},
        {"extra files left next to the report", "printf 'Process: x [1]\\n' > \"$4\"; touch \"$4.tmp\"\n",
         "x [1]"},
        {"tool missing", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One runner serves all cases. Without these two resets the call count would grow, and
        // "tool missing" would run the previous case's script.
        runner->calls.clear();
        runner->spindumpStandIn.reset();
        const RestartBlockerService service = serviceWithStandIn(c.script);
        EXPECT_EQ(service.decodeStallReport(report), c.culprit);

        // The runner records a call before it answers, so a tool that can't start is counted too.
        ASSERT_EQ(runner->calls.size(), 1u);
        const testing::RunnerCall& call = runner->calls[0];
        EXPECT_EQ(call.executable, "/usr/bin/spindump");
        // Must hold before the indexing below. Index 3 here is "$4" in the scripts, since the
        // shell counts its arguments from one.
        ASSERT_EQ(call.arguments.size(), 5u);
        EXPECT_EQ(call.arguments[0], "-i");
        EXPECT_EQ(call.arguments[1], report);
        EXPECT_EQ(call.arguments[2], "-o");
        EXPECT_EQ(call.arguments[4], "-noBinary");
        // The output goes into a private folder of its own inside the temporary directory.
        const std::filesystem::path output(call.arguments[3]);
        EXPECT_EQ(output.filename().string(), RestartBlockerService::stallOutputFileName(report));
        // The folder sits directly inside the temporary directory, and the next check rules out
        // the temporary directory itself.
        EXPECT_EQ(output.parent_path().parent_path().string(), temporary.path());
        EXPECT_NE(output.parent_path().string(), temporary.path());
        // The runner took these bits during the call, because the folder is gone by now. 0700 lets
        // only the owner in.
        EXPECT_EQ(call.outputFolderMode, 0700u);
        // Nothing is left behind, whether the decode worked or not.
        EXPECT_EQ(temporary.entries(), std::vector<std::string>{});
    }
}

TEST_F(DecodeStallReport, ASpindumpPastItsLimitGivesNoCulpritAndLeavesNothingBehind) {
    // A complete-looking report is written first: cut off at the limit, it is still
    // not trusted. The stand-in runs under a short limit in place of the real one.
    const std::string pidFile = scripts / "pid";
    runner->standInTimeLimit = std::chrono::milliseconds(300);
    // The script notes its process number, writes the report, and starts a background sleep as a
    // child that must die as well. exec then replaces the shell without changing its number, so
    // the pid file still names the running tool.
    const RestartBlockerService service = serviceWithStandIn(
        "echo $$ > '" + pidFile + "'\nprintf 'Process: backupd [88]\\n' > \"$4\"\nsleep 30 &\nexec sleep 30\n");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(service.decodeStallReport(report), std::nullopt);
    // Far below the 30 seconds of sleep, so passing shows the tool was stopped and not waited out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));

    ASSERT_EQ(runner->calls.size(), 1u);
    // The runner records the limit the service asked for, 180 seconds, before it swaps in the 300
    // milliseconds.
    EXPECT_EQ(runner->calls[0].timeLimit, std::optional<std::chrono::milliseconds>(std::chrono::seconds(180)));
    EXPECT_EQ(temporary.entries(), std::vector<std::string>{});
    // The tool and what it started are gone (zombies aside, which a parent that is
    // not ours may leave unreaped).
    const pid_t group = std::stoi(readFile(pidFile));
    // The process number is used as a group number, which works only if the tool was started as
    // the leader of its own group. Checking the group covers the background sleep too.
    EXPECT_TRUE(testing::processGroupEnds(group));
}

TEST_F(DecodeStallReport, NeverWritesThroughALinkAtThePredictableName) {
    const std::string victim = scripts / "victim.txt";
    writeFile(victim, "precious\n");
    // The link has the very name the service gives its output, but lies directly in the temporary
    // directory. Output written there, and not in a private folder, would follow the link into the
    // victim file.
    const std::string planted = temporary / RestartBlockerService::stallOutputFileName(report);
    ASSERT_EQ(::symlink(victim.c_str(), planted.c_str()), 0);

    const RestartBlockerService service =
        serviceWithStandIn("printf 'Process:          DPSubmissionService [1244]\\n' > \"$4\"\n");
    EXPECT_EQ(service.decodeStallReport(report), "DPSubmissionService [1244]");

    EXPECT_EQ(readFile(victim), "precious\n");
    // The decode must neither follow the link nor replace or remove it.
    EXPECT_TRUE(std::filesystem::is_symlink(planted));
    // entries() lists bare names, so the directory and its slash are cut from the path. The link
    // being the sole entry shows that cleanup removed the private folder and nothing else.
    EXPECT_EQ(temporary.entries(), std::vector<std::string>{planted.substr(temporary.path().size() + 1)});
}

TEST_F(DecodeStallReport, GivesUpWhenNoPrivateFolderCanBeMade) {
    // The temporary directory doesn't exist, so no private folder can be made inside it.
    const RestartBlockerService service(RestartBlockerService::Options{
        runner, scripts.path(), temporary / "does-not-exist", {}});
    EXPECT_FALSE(service.decodeStallReport(report));
    // No recorded call means the service gave up before trying spindump, and did not fall back to
    // another place for the output.
    EXPECT_TRUE(runner->calls.empty());
}

}  // namespace
}  // namespace lullwick
