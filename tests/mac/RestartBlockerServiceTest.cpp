#include <gtest/gtest.h>

#include <chrono>

#include "RestartTestSupport.h"
#include "base/Text.h"
#include "mac/PMSetRows.h"
#include "mac/RestartBlockerService.h"

namespace lullwick {
namespace {

using testing::exited;
using testing::ScriptedRunner;
using testing::TempDir;

Assertion assertion(std::string processName, std::string_view type, Pid pid = 100) {
    auto text = std::make_shared<KeptText>();
    pmsetrows::Entry entry;
    entry.pid = pid;
    entry.processName = text->keep(std::move(processName));
    entry.assertionID = "0x0000000000000001";
    entry.timeHeld = "00:01:00";
    entry.rawType = text->keep(std::string(type));
    return pmsetrows::rowOf(entry, text);
}

AssertionsSnapshot snapshotOf(std::vector<Assertion> assertions) {
    AssertionsSnapshot snapshot;
    snapshot.capturedAt = std::chrono::system_clock::now();
    snapshot.assertions = std::move(assertions);
    return snapshot;
}

// A service that reads nothing from the machine: no log tool, no reports folder.
struct QuietService {
    std::shared_ptr<ScriptedRunner> runner = std::make_shared<ScriptedRunner>();
    TempDir temp;
    RestartBlockerService service{RestartBlockerService::Options{
        runner, temp / "no-such-reports", temp.path(), {}}};
};

const std::string kUpdateDetailHead = "The system is holding a SoftwareUpdateTask power assertion (";
const std::string kUpdateDetailTail = "). macOS won't restart cleanly while an update is mid-install — it wants to finish writing the update first, which can look like a stuck or refused restart.";

TEST(UpdateFindings, SelectsByKindOrByProcessNameAndNamesEachProcessOnce) {
    struct Case {
        const char* name;
        std::vector<Assertion> assertions;
        std::optional<std::string> names;  // absent: no finding
    };
    const std::vector<Case> cases{
        {"two update tasks and an idle assertion of mobileassetd",
         {assertion("softwareupdated", "SoftwareUpdateTask"), assertion("softwareupdated", "SoftwareUpdateTask"),
          assertion("mobileassetd", "PreventUserIdleSystemSleep", 200)},
         "softwareupdated, mobileassetd"},
        {"process name compared lower-cased, named as listed",
         {assertion("SoftwareUpdated", "PreventDiskIdle")}, "SoftwareUpdated"},
        {"update task of any process, first appearance order",
         {assertion("caffeinate", "PreventUserIdleSystemSleep"), assertion("installd", "SoftwareUpdateTask"),
          assertion("MobileAssetD", "BackgroundTask"), assertion("installd", "SoftwareUpdateTask")},
         "installd, MobileAssetD"},
        {"names compared exactly when listed", 
         {assertion("mobileassetd", "BackgroundTask"), assertion("MobileAssetd", "BackgroundTask")},
         "mobileassetd, MobileAssetd"},
        {"type matched case-sensitively", {assertion("installd", "softwareupdatetask")}, std::nullopt},
        {"similar process names do not count",
         {assertion("softwareupdated-helper", "PreventUserIdleSystemSleep")}, std::nullopt},
        {"no assertions", {}, std::nullopt},
    };
    QuietService quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto findings = quiet.service.updateFindings(snapshotOf(c.assertions));
        if (!c.names) {
            EXPECT_TRUE(findings.empty());
            continue;
        }
        ASSERT_EQ(findings.size(), 1u);
        EXPECT_EQ(findings[0].severity, RestartSeverity::likely);
        EXPECT_EQ(findings[0].source, "Software update");
        EXPECT_EQ(findings[0].title, "A macOS update is installing or staging right now");
        EXPECT_EQ(findings[0].detail, kUpdateDetailHead + *c.names + kUpdateDetailTail);
        EXPECT_EQ(findings[0].advice, "Open System Settings → General → Software Update and let any in-progress update finish, then restart again. If it's stuck downloading, pausing and resuming the update often unsticks it.");
    }
    EXPECT_TRUE(quiet.service.updateFindings(std::nullopt).empty());
}

TEST(UpdateFindings, DetailReadsInFull) {
    QuietService quiet;
    const auto findings = quiet.service.updateFindings(snapshotOf({assertion("softwareupdated", "SoftwareUpdateTask")}));
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].detail,
              "The system is holding a SoftwareUpdateTask power assertion (softwareupdated). macOS won't "
              "restart cleanly while an update is mid-install — it wants to finish writing the update "
              "first, which can look like a stuck or refused restart.");
}

TEST(RunningAppFindings, SortsNamesIgnoringCaseAndKeepsDuplicates) {
    struct Case {
        std::vector<std::string> names;
        std::string title;
        std::string list;
    };
    const std::vector<Case> cases{
        {{"Preview", "maps", "Mail"}, "3 apps are open and will be asked to quit", "Mail, maps, Preview"},
        {{"Notes"}, "1 apps are open and will be asked to quit", "Notes"},
        {{"Mail", "Books", "Mail"}, "3 apps are open and will be asked to quit", "Books, Mail, Mail"},
    };
    QuietService quiet;
    for (const Case& c : cases) {
        std::vector<RunningAppInfo> apps;
        Pid pid = 500;
        for (const std::string& name : c.names) apps.push_back({name, "id." + name, pid++});
        const auto findings = quiet.service.runningAppFindings(apps);
        ASSERT_EQ(findings.size(), 1u);
        EXPECT_EQ(findings[0].severity, RestartSeverity::info);
        EXPECT_EQ(findings[0].source, "Running apps");
        EXPECT_EQ(findings[0].title, c.title);
        EXPECT_EQ(findings[0].detail, std::string("When you restart, macOS asks each open app to quit. Any one of these can silently stop the restart by putting up a “Do you want to save?” dialog that you may not see if it's behind another window:\n\n") + c.list);
        EXPECT_EQ(findings[0].advice, "If restart hangs with nothing flagged above, click through these apps (especially editors and anything with an open document) looking for an unsaved-changes prompt, then quit them and retry.");
    }
    EXPECT_TRUE(quiet.service.runningAppFindings({}).empty());
}

// Names that differ only in case compare equal and keep their input order. Enough of
// them that an unstable sort would show (short ranges are often sorted stably anyway).
TEST(RunningAppFindings, NamesThatCompareEqualKeepTheirInputOrder) {
    const auto variant = [](std::string word, unsigned pattern) {
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (pattern & (1u << i)) word[i] = static_cast<char>(word[i] - 'a' + 'A');
        }
        return word;
    };
    std::vector<std::string> input{"Preview", "maps"};
    std::vector<std::string> mails;
    std::vector<std::string> notes;
    for (unsigned pattern = 0; pattern < 16; ++pattern) {
        notes.push_back(variant("note", 15 - pattern));
        mails.push_back(variant("mail", pattern));
        input.push_back(notes.back());
        input.push_back(mails.back());
    }
    std::vector<std::string> expected = mails;
    expected.push_back("maps");
    expected.insert(expected.end(), notes.begin(), notes.end());
    expected.push_back("Preview");

    std::vector<RunningAppInfo> apps;
    Pid pid = 100;
    for (const std::string& name : input) apps.push_back({name, std::nullopt, pid++});
    QuietService quiet;
    const auto findings = quiet.service.runningAppFindings(apps);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].title, "34 apps are open and will be asked to quit");
    const std::string head = "When you restart, macOS asks each open app to quit. Any one of these can silently stop the restart by putting up a “Do you want to save?” dialog that you may not see if it's behind another window:\n\n";
    ASSERT_TRUE(findings[0].detail.starts_with(head));
    EXPECT_EQ(findings[0].detail.substr(head.size()), text::join(expected, ", "));
}

// ---- loginwindow log ------------------------------------------------------------

const std::string kLogDetailHead = "While orchestrating a recent restart or logout, loginwindow recorded the following. An app named here is a strong candidate for what blocked the restart:\n\n";

TEST(LoginwindowLog, RunsLogShowWithExactlyTheEightArguments) {
    QuietService quiet;
    quiet.runner->answers[RestartBlockerService::logPath] = exited(0, "plain\n");
    EXPECT_EQ(quiet.service.runLogShow(), "plain\n");
    ASSERT_EQ(quiet.runner->calls.size(), 1u);
    EXPECT_EQ(quiet.runner->calls[0].executable, "/usr/bin/log");
    const std::vector<std::string> expected{"show",   "--last",  "10m",    "--predicate",
                                            "process == \"loginwindow\"", "--info", "--style", "compact"};
    EXPECT_EQ(quiet.runner->calls[0].arguments, expected);
    EXPECT_EQ(quiet.runner->calls[0].arguments[4].size(), 24u);
    EXPECT_EQ(quiet.runner->calls[0].timeLimit, std::optional<std::chrono::milliseconds>(std::chrono::seconds(60)));
}

TEST(LoginwindowLog, SelectsInterruptedQuitsThatNameAnApp) {
    struct Case {
        const char* name;
        ProcessResult log;
        std::optional<std::string> lines;  // the detail after its heading; absent: no finding
    };
    const std::string quoted = "2024-03-05 10:11:12.000 Df loginwindow[123] Restart cancelled by \"TextEdit\"";
    const std::vector<Case> cases{
        {"keyword and quoted name", exited(0, quoted + "\n"), quoted},
        {"keyword without a marker", exited(0, "Restart cancelled by TextEdit\n"), std::nullopt},
        {"marker without a keyword", exited(0, "Launched \"TextEdit\" for com.apple.TextEdit\n"), std::nullopt},
        {"keyword in capitals kept as written",
         exited(0, "quit of /Applications/Pages.app Timed Out\n"), "quit of /Applications/Pages.app Timed Out"},
        {"reverse-domain marker and stem", exited(0, "com.example.Editor REFUSED to quit"),
         "com.example.Editor REFUSED to quit"},
        {"blanks trimmed, other lines left out",
         exited(0, "noise\n   App \"Notes\" did not quit\t\n\n\u00a0 abort com.x\u2003\r\n"),
         "App \"Notes\" did not quit\nabort com.x\u2003\r"},
        {"lower-casing that grows the line",
         exited(0, "\u0130\u0130\u0130 Ba\u015f.app not responding  \n"), "\u0130\u0130\u0130 Ba\u015f.app not responding"},
        {"only the last four of six",
         exited(0, "1 cancel \"A\"\n2 cancel \"B\"\n3 cancel \"C\"\n4 cancel \"D\"\n5 cancel \"E\"\n6 cancel \"F\"\n"),
         "3 cancel \"C\"\n4 cancel \"D\"\n5 cancel \"E\"\n6 cancel \"F\""},
        {"non-zero exit despite qualifying lines", exited(1, quoted + "\n"), std::nullopt},
        {"invalid UTF-8 replaced, the lines kept", exited(0, quoted + "\n\xff\xfe cancel \"X\"\n"),
         quoted + "\n\xef\xbf\xbd\xef\xbf\xbd cancel \"X\""},
        {"empty output", exited(0, ""), std::nullopt},
        {"tool missing", ProcessResult{"No such file or directory", 0, {}, {}}, std::nullopt},
        // Whatever a log cut off at its limit holds, it counts as no log.
        {"timed out", ProcessResult{std::nullopt, -1, quoted + "\n", {}, std::chrono::seconds(60)}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuietService quiet;
        quiet.runner->answers[RestartBlockerService::logPath] = c.log;
        const auto findings = quiet.service.loginwindowFindings();
        if (!c.lines) {
            EXPECT_TRUE(findings.empty());
            continue;
        }
        ASSERT_EQ(findings.size(), 1u);
        EXPECT_EQ(findings[0].severity, RestartSeverity::possible);
        EXPECT_EQ(findings[0].source, "loginwindow log (last 10 min)");
        EXPECT_EQ(findings[0].title, "loginwindow logged an interrupted quit or restart");
        EXPECT_EQ(findings[0].detail, kLogDetailHead + *c.lines);
        EXPECT_EQ(findings[0].advice, "If you recognize an app above, switch to it and look for an unsaved-document dialog or an open sheet, then save or close it and try restarting again.");
    }
}

// ---- the whole analysis -----------------------------------------------------------

TEST(Analyze, RanksAllFourKindsOfEvidence) {
    auto runner = std::make_shared<ScriptedRunner>();
    runner->answers[RestartBlockerService::logPath] = exited(0, "Restart cancelled by \"TextEdit\"\n");
    TempDir reports;
    testing::writeFile(reports / "shutdown_stall_2026-05-18-151846_Mac.shutdownStall", "");
    const Timestamp fixed = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));
    std::size_t callsWhenClockRead = 0;
    RestartBlockerService service(RestartBlockerService::Options{
        runner, reports.path(), reports.path(), [&] {
            callsWhenClockRead = runner->calls.size();
            return fixed;
        }});

    const RestartAnalysis analysis =
        service.analyze(snapshotOf({assertion("softwareupdated", "SoftwareUpdateTask")}),
                        {{"Preview", "com.apple.Preview", 7}});
    std::vector<std::string> sources;
    for (const RestartFinding& f : analysis.findings) sources.push_back(f.source);
    EXPECT_EQ(sources, (std::vector<std::string>{"Software update", "loginwindow log (last 10 min)",
                                                 "Shutdown stall report", "Running apps"}));
    EXPECT_EQ(analysis.stallReportPath, reports / "shutdown_stall_2026-05-18-151846_Mac.shutdownStall");
    EXPECT_EQ(analysis.findings[2].title, "Your Mac stalled during a shutdown on May 18, 2026");
    EXPECT_FALSE(analysis.decodedStallProcess);
    EXPECT_EQ(analysis.ranAt, fixed);
    EXPECT_EQ(callsWhenClockRead, 1u);  // the time is taken once the evidence is in
}

TEST(Analyze, StableRankingKeepsGatheringOrderWithinASeverity) {
    auto runner = std::make_shared<ScriptedRunner>();
    runner->answers[RestartBlockerService::logPath] = exited(0, "abort \"X\"");
    TempDir reports;
    testing::writeFile(reports / "a.shutdownstall", "");
    RestartBlockerService service(RestartBlockerService::Options{runner, reports.path(), reports.path(), {}});
    const RestartAnalysis analysis = service.analyze(std::nullopt, {{"Mail", std::nullopt, 3}});
    ASSERT_EQ(analysis.findings.size(), 3u);
    EXPECT_EQ(analysis.findings[0].source, "loginwindow log (last 10 min)");
    EXPECT_EQ(analysis.findings[1].source, "Shutdown stall report");
    EXPECT_EQ(analysis.findings[2].source, "Running apps");
    EXPECT_EQ(analysis.possibleFindings().size(), 2u);
}

TEST(Analyze, NothingToFindGivesAnEmptyAnalysis) {
    QuietService quiet;
    const Timestamp before = std::chrono::system_clock::now();
    const RestartAnalysis analysis = quiet.service.analyze(std::nullopt, {});
    EXPECT_TRUE(analysis.findings.empty());
    EXPECT_FALSE(analysis.stallReportPath);
    EXPECT_FALSE(analysis.decodedStallProcess);
    EXPECT_GE(analysis.ranAt, before);
}

TEST(Analyze, DefaultServiceOnAMachineWithoutTheMacTools) {
    RestartBlockerService service;
    EXPECT_EQ(service.reportsDir(), "/Library/Logs/DiagnosticReports");
    if (std::filesystem::exists(RestartBlockerService::logPath) ||
        std::filesystem::exists(service.reportsDir())) {
        GTEST_SKIP() << "this machine has the tools or the reports folder";
    }
    const RestartAnalysis analysis = service.analyze(std::nullopt, {{"Files", "org.gnome.Nautilus", 9}});
    ASSERT_EQ(analysis.findings.size(), 1u);
    EXPECT_EQ(analysis.findings[0].title, "1 apps are open and will be asked to quit");
    EXPECT_FALSE(analysis.stallReportPath);
}

}  // namespace
}  // namespace lullwick
