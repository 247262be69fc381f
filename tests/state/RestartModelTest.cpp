/*
 * Runs the restart model on the real service classes with scripted tools, so an analysis or a
 * decode goes all the way from tool output to stored fields and signals. An analysis combines a
 * fresh assertion listing, the workspace's running apps and the service's look at the log and the
 * report folder. A decode runs spindump on the stall report of the analysis on show and adds the
 * process it names. pmset has a runner of its own, so the service's log and spindump runs can be
 * counted and checked for taking turns. The report and temporary folders belong to the fixture.
 */
#include <gtest/gtest.h>

#include <QThread>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "mac/MacRestartSource.h"
#include "mac/PMSetService.h"
#include "reports/RestartPresentation.h"
#include "mac/RestartBlockerService.h"
#include "state/RestartModel.h"

namespace lullwick {
namespace {

using testing::cannotLaunch;
using testing::exitWith;
using testing::Gate;
using testing::ok;
using testing::Running;
using testing::Scripted;
using testing::ScriptedRunner;
using testing::SignalRecorder;

const std::vector<std::string> kAssertionsArgs{"-g", "assertions"};
const std::string kStallName = "shutdown_stall_2026-05-18-151846_Mac.shutdownStall";
// The text after `Process:` is stored whole, with the bracketed number.
const std::string kCulprit = "DPSubmissionService [1244]";
// One message stands for each kind of failed decode tested below: no file, no usable line, or a
// tool that cannot start.
const std::string kFixed{MacRestartSource::kDecodeFailedMessage};

const std::string kUpdateListing =
    "2026-05-18 15:20:00 +0200\n"
    "Listed by owning process:\n"
    "   pid 120(softwareupdated): [0x0000000000000061] 00:05:00 SoftwareUpdateTask named: "
    "\"Installing update\" \n"
    "No kernel assertions.\n";

// spindump's part: write a decoded report to the path given after "-o".
Scripted spindumpWriting(std::optional<std::string> decoded, std::shared_ptr<Gate> gate = nullptr) {
    Scripted s(ok(""), std::move(gate));
    // The text is captured by value, because the effect runs later, when this function's parameter
    // is gone.
    s.effect = [decoded](const std::vector<std::string>& args) {
        // Without text nothing is written, which plays a spindump that ends normally but leaves no
        // file. The size check guards the read of the fourth argument.
        if (!decoded || args.size() < 4) return;
        std::ofstream(args[3], std::ios::binary) << *decoded;
    };
    return s;
}

std::vector<std::string> sources(const RestartAnalysis& analysis) {
    std::vector<std::string> out;
    for (const auto& f : analysis.findings) out.push_back(f.source);
    return out;
}

class RestartModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        pmsetRunner = std::make_shared<ScriptedRunner>();
        serviceRunner = std::make_shared<ScriptedRunner>();
        // The listing holds a SoftwareUpdateTask row, which is what gives an analysis its
        // "Software update" finding.
        pmsetRunner->script(PMSetService::executablePath, kAssertionsArgs, {ok(kUpdateListing)});
        // The log fails for whatever arguments it gets, and so adds no finding to the lists
        // expected below.
        serviceRunner->scriptAny(RestartBlockerService::logPath, {exitWith(1, "")});
        serviceRunner->scriptAny(RestartBlockerService::spindumpPath,
                                 spindumpWriting("Header\n  Process:          " + kCulprit + "\n"));
        // Only Mail should be reported: one of the others is the program itself and the third is
        // an accessory.
        workspace = std::make_shared<testing::FakeWorkspace>(std::vector<WorkspaceApplication>{
            {"Mail", "com.apple.mail", 400, ActivationPolicy::regular},
            {"Lullwick", std::string(kLullwickBundleIdentifier), 401, ActivationPolicy::regular},
            {"Helper", "org.example.helper", 402, ActivationPolicy::accessory},
        });
        makeModel(testing::steppingClock(kStart));
    }

    // Tests also call this to start again without an analysis. The recorder watches the old model,
    // so it is dropped first. The new service takes the runner the fixture holds at this moment; a
    // test that swaps serviceRunner has to call this again before the swap has any effect.
    void makeModel(std::function<Timestamp()> clock) {
        recorder.reset();
        model.reset();
        RestartBlockerService::Options options;
        options.runner = serviceRunner;
        options.reportsDir = reports.path();
        options.temporaryDirectory = temp.path();
        options.clock = std::move(clock);
        model = std::make_unique<RestartModel>(
            std::make_shared<MacRestartSource>(std::make_shared<PMSetService>(pmsetRunner),
                                               std::make_shared<RestartBlockerService>(options)),
            workspace);
        recorder = std::make_unique<SignalRecorder>(model.get(),
                                                    [this](const std::string& s) { return describe(s); });
    }

    // Called while a signal is being sent, so it shows whether the new value was already stored by
    // then.
    std::string describe(const std::string& signal) const {
        if (signal == "isAnalyzingChanged") return model->isAnalyzing() ? "true" : "false";
        if (signal == "isDecodingChanged") return model->isDecoding() ? "true" : "false";
        if (signal == "analysisChanged") return analysisText();
        return "?";
    }

    // The time in milliseconds, a slash, then the decoded process or `-`. An analysis made at
    // kStart reads `1779000000000/-`, and after a decode the dash gives way to the culprit.
    std::string analysisText() const {
        if (!model->analysis()) return "none";
        return std::to_string(ms(model->analysis()->ranAt)) + "/" +
               model->analysis()->decodedStallProcess.value_or("-");
    }

    static long long ms(Timestamp t) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    }

    // The Restart screen's view of the model.
    std::string screenState() const {
        // The parts are independent, so combinations such as "analysis+decoded, analyzing" can
        // appear.
        std::string s = model->hasAnalysis() ? "analysis" : "no analysis";
        if (model->analysis() && model->analysis()->decodedStallProcess) s += "+decoded";
        if (model->isAnalyzing()) s += ", analyzing";
        if (model->isDecoding()) s += ", decoding";
        return s;
    }

    void analyze() {
        Running run(model->analyze());
        ASSERT_TRUE(run.finish());
    }

    std::string stallPath() const { return reports.path() + "/" + kStallName; }

    static constexpr Timestamp kStart = Timestamp(std::chrono::seconds(1'779'000'000));
    std::shared_ptr<ScriptedRunner> pmsetRunner;
    std::shared_ptr<ScriptedRunner> serviceRunner;
    std::shared_ptr<testing::FakeWorkspace> workspace;
    // Both folders are declared ahead of the model, so they are removed only after the recorder
    // and the model are gone.
    testing::TempDir reports;
    testing::TempDir temp;
    std::unique_ptr<RestartModel> model;
    std::unique_ptr<SignalRecorder> recorder;
};

TEST_F(RestartModelTest, AnalyzeStoresTheServicesAnalysisFromFreshEvidence) {
    struct Case {
        const char* name;
        ProcessResult pmset;
        std::vector<std::string> expectedSources;
    };
    const std::vector<Case> cases{
        {"listing read", ok(kUpdateListing), {"Software update", "Shutdown stall report", "Running apps"}},
        // A failed listing only takes the update evidence away; nothing else is shown.
        {"listing failed", exitWith(1, "no"), {"Shutdown stall report", "Running apps"}},
    };
    // The report stays for both cases, so the finding about it must survive a failed listing.
    reports.file(kStallName);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pmsetRunner->script(PMSetService::executablePath, kAssertionsArgs, {c.pmset});
        recorder->clear();
        // The runner and the workspace keep their logs from case to case, so each case compares
        // against the counts from before it.
        const std::size_t pmsetRunsBefore = pmsetRunner->runs().size();
        const std::size_t workspaceCallsBefore = workspace->callers().size();

        analyze();

        ASSERT_TRUE(model->hasAnalysis());
        const RestartAnalysis& a = *model->analysis();
        EXPECT_EQ(sources(a), c.expectedSources);
        // The model's own workspace, without the program itself or the accessory.
        EXPECT_EQ(a.findings.back().title, "1 apps are open and will be asked to quit");
        EXPECT_TRUE(a.findings.back().detail.ends_with("\n\nMail")) << a.findings.back().detail;
        EXPECT_EQ(a.stallReportPath, stallPath());
        EXPECT_FALSE(a.decodedStallProcess);
        EXPECT_EQ(model->ranAt().toMSecsSinceEpoch(), ms(a.ranAt));
        EXPECT_FALSE(model->isAnalyzing());

        // The analysis is stored while the flag is still up, so a screen sees no moment with
        // neither progress nor a result.
        EXPECT_EQ(recorder->lines(),
                  (std::vector<std::string>{"isAnalyzingChanged:true", "analysisChanged:" + analysisText(),
                                            "isAnalyzingChanged:false"}));
        EXPECT_TRUE(recorder->allOnThread(QThread::currentThread()));

        // One fresh listing, then the desktop is asked, on this thread, after it arrived.
        const auto runs = pmsetRunner->runs();
        ASSERT_EQ(runs.size(), pmsetRunsBefore + 1);
        ASSERT_EQ(workspace->callers().size(), workspaceCallsBefore + 1);
        EXPECT_EQ(workspace->callers().back(), std::this_thread::get_id());
        // Equal times pass, since the clock may not move between the end of the run and the call.
        EXPECT_GE(workspace->callTimes().back(), runs.back().end);
    }
    // Both runners are checked over all cases: the workspace is asked on this thread, the tools
    // must not run on it.
    for (const auto& r : pmsetRunner->runs()) EXPECT_NE(r.thread, std::this_thread::get_id());
    for (const auto& r : serviceRunner->runs()) EXPECT_NE(r.thread, std::this_thread::get_id());
}

TEST_F(RestartModelTest, DecodeWithoutAStallReportChangesNothing) {
    struct Case {
        const char* name;
        bool analyzeFirst;
    };
    for (const Case& c : {Case{"before any analysis", false}, Case{"analysis found no stall report", true}}) {
        SCOPED_TRACE(c.name);
        // A new model has no analysis, so the first case does not depend on what ran before.
        makeModel(testing::steppingClock(kStart));
        if (c.analyzeFirst) analyze();
        const std::string before = analysisText();
        recorder->clear();

        Running run(model->decodeStall());
        // Checked before any events are pumped, so the call must have finished by the time it
        // returned.
        EXPECT_TRUE(run.done());  // nothing to wait for
        // Leaves time for a signal or a tool run that should not happen to show up.
        testing::pumpFor(std::chrono::milliseconds(30));

        EXPECT_TRUE(recorder->entries().empty()) << ::testing::PrintToString(recorder->lines());
        EXPECT_FALSE(model->isDecoding());
        EXPECT_EQ(analysisText(), before);
        // The runner is shared by both cases, so zero here covers them together.
        EXPECT_EQ(serviceRunner->startedCount(RestartBlockerService::spindumpPath), 0);
    }
}

TEST_F(RestartModelTest, DecodeStoresTheCulpritOrTheFixedMessage) {
    struct Case {
        const char* name;
        Scripted spindump;
        std::string expected;
    };
    // The first report has an empty `Process:` line ahead of the filled one, so the empty one has
    // to be passed over. In the second case the tool reports success, and only the absent file
    // shows that the decode failed.
    const std::vector<Case> cases{
        {"decoded", spindumpWriting("Process:   \nProcess:          " + kCulprit + "\n"), kCulprit},
        {"no output file", spindumpWriting(std::nullopt), kFixed},
        {"no Process line", spindumpWriting("nothing here\n"), kFixed},
        {"spindump missing", Scripted(cannotLaunch("No such file or directory")), kFixed},
    };
    reports.file(kStallName);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serviceRunner->scriptAny(RestartBlockerService::spindumpPath, c.spindump);
        // Each case needs an analysis that names the stall report, since the decode takes the path
        // from there.
        analyze();
        // A copy, because the decode changes the stored analysis and a reference would compare it
        // with itself.
        const RestartAnalysis before = *model->analysis();
        recorder->clear();

        Running run(model->decodeStall());
        ASSERT_TRUE(run.finish());

        ASSERT_TRUE(model->hasAnalysis());
        const RestartAnalysis& after = *model->analysis();
        EXPECT_EQ(after.decodedStallProcess, c.expected);
        // The decode adds its text and leaves the time, the findings and the path as they were.
        EXPECT_EQ(after.ranAt, before.ranAt);
        EXPECT_EQ(after.findings, before.findings);
        EXPECT_EQ(after.stallReportPath, before.stallReportPath);
        EXPECT_EQ(recorder->lines(),
                  (std::vector<std::string>{"isDecodingChanged:true", "analysisChanged:" + analysisText(),
                                            "isDecodingChanged:false"}));
        const auto runs = serviceRunner->runs();
        ASSERT_FALSE(runs.empty());
        // The checks below index this run's arguments, so a different last tool ends the test.
        ASSERT_EQ(runs.back().executable, RestartBlockerService::spindumpPath);
        ASSERT_EQ(runs.back().arguments.size(), 5u);
        EXPECT_EQ(runs.back().arguments[0], "-i");
        EXPECT_EQ(runs.back().arguments[1], stallPath());
        EXPECT_NE(runs.back().thread, std::this_thread::get_id());

        // A new analysis starts without the decoded text.
        analyze();
        EXPECT_FALSE(model->analysis()->decodedStallProcess);
    }
}

// A decode and a newer analysis under way together: the decoded text belongs only to
// the analysis it was started from.
TEST_F(RestartModelTest, DecodeResultIsAttachedOnlyToTheAnalysisItStartedFrom) {
    struct Case {
        const char* name;
        bool decodeQueuedFirst;   // otherwise the newer analysis holds the service first
        bool sameRanAt;           // a clock that stands still
        bool newerReportAppears;  // the newer analysis finds another stall report
        bool expectAttachedToFirst;
    };
    // In the third case both analyses carry the same time, so the time cannot tell them apart. The
    // report path differs, and that must be enough to keep the decoded text off the newer one.
    const std::vector<Case> cases{
        {"decode ends before the newer analysis is stored", true, false, false, true},
        {"newer analysis is stored before the decode ends", false, false, false, false},
        {"newer analysis at the same time names another report", false, true, true, false},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is emptied after each case, so the report has to be put back.
        reports.file(kStallName);
        auto stillClock = [] { return kStart; };
        serviceRunner->scriptAny(RestartBlockerService::logPath, {exitWith(1, "")});
        serviceRunner->scriptAny(RestartBlockerService::spindumpPath,
                                 spindumpWriting("Process: " + kCulprit + "\n"));
        if (c.sameRanAt) {
            makeModel(stillClock);
        } else {
            makeModel(testing::steppingClock(kStart));
        }
        analyze();
        const std::string first = analysisText();
        const Timestamp firstRanAt = model->analysis()->ranAt;
        recorder->clear();

        auto gate = std::make_shared<Gate>();
        // Which of the two starts first depends on the case, and both handles must last until the
        // common part below, so they are filled in later.
        std::optional<Running> decode;
        std::optional<Running> reanalyze;
        if (c.decodeQueuedFirst) {
            serviceRunner->scriptAny(RestartBlockerService::spindumpPath,
                                     spindumpWriting("Process: " + kCulprit + "\n", gate));
            decode.emplace(model->decodeStall());
            // Waits until spindump has really started and holds the service, so the analysis
            // started next has to queue behind it.
            ASSERT_TRUE(testing::pumpUntil(
                [&] { return serviceRunner->startedCount(RestartBlockerService::spindumpPath) == 1; }));
            reanalyze.emplace(model->analyze());
        } else {
            // The first analysis has already run the log tool, so the wait below looks for one
            // more run than this.
            const int logRuns = serviceRunner->startedCount(RestartBlockerService::logPath);
            serviceRunner->scriptAny(RestartBlockerService::logPath, {exitWith(1, ""), gate});
            // The second report has to be in the folder before the newer analysis starts, and its
            // name carries a later date than the first.
            if (c.newerReportAppears) reports.file("shutdown_stall_2026-05-19-090000_Mac.shutdownStall");
            reanalyze.emplace(model->analyze());
            ASSERT_TRUE(testing::pumpUntil(
                [&] { return serviceRunner->startedCount(RestartBlockerService::logPath) == logRuns + 1; }));
            // The newer analysis is held at the gate and not yet stored, so this decode starts
            // from the first one.
            decode.emplace(model->decodeStall());
        }
        EXPECT_TRUE(model->isAnalyzing());
        EXPECT_TRUE(model->isDecoding());
        gate->open();
        ASSERT_TRUE(decode->finish());
        ASSERT_TRUE(reanalyze->finish());

        ASSERT_TRUE(model->hasAnalysis());
        const std::string second = analysisText();
        if (c.sameRanAt) {
            EXPECT_EQ(model->analysis()->ranAt, firstRanAt);
        } else {
            EXPECT_NE(model->analysis()->ranAt, firstRanAt);
        }
        // However the two ended, the analysis left on show is the newer one, and it must not carry
        // the older one's culprit.
        EXPECT_FALSE(model->analysis()->decodedStallProcess);
        std::vector<std::string> stored;
        for (const auto& e : recorder->entries()) {
            if (e.signal == "analysisChanged") stored.push_back(e.detail);
        }
        // The text of an undecoded analysis ends in `-`; swapping that last character for the
        // culprit gives what a decode of the first analysis would record.
        const std::string firstDecoded = first.substr(0, first.size() - 1) + kCulprit;
        if (c.expectAttachedToFirst) {
            // The service ran the decode first, but the two results reach this thread as
            // separate events: on a busy machine the newer analysis can be stored first,
            // and then the decode is dropped. Either way the culprit stays with the
            // analysis it came from and never reaches the newer one.
            const bool inOrder = stored == std::vector<std::string>{firstDecoded, second};
            const bool dropped = stored == std::vector<std::string>{second};
            EXPECT_TRUE(inOrder || dropped) << ::testing::PrintToString(stored);
        } else {
            EXPECT_EQ(stored, (std::vector<std::string>{second}));
        }
        // The decode did run in each case, so where its text is missing the result was dropped,
        // not skipped.
        EXPECT_EQ(serviceRunner->startedCount(RestartBlockerService::spindumpPath), 1);
        EXPECT_FALSE(model->isDecoding());
        EXPECT_FALSE(model->isAnalyzing());
        EXPECT_TRUE(recorder->allOnThread(QThread::currentThread()));
        // The service's runs (log and spindump) took turns, away from this thread.
        EXPECT_EQ(serviceRunner->maxConcurrent(), 1);
        for (const auto& r : serviceRunner->runs()) EXPECT_NE(r.thread, std::this_thread::get_id());

        // Fresh state for the next case.
        std::filesystem::remove_all(reports.path());
        // The fixture makes its folder once, so after the removal the test has to create it again.
        std::filesystem::create_directory(reports.path());
        // A new runner starts its counts at zero, which the checks for exactly one spindump run
        // need. It comes into use when the next case calls makeModel.
        serviceRunner = std::make_shared<ScriptedRunner>();
        serviceRunner->scriptAny(RestartBlockerService::logPath, {exitWith(1, "")});
    }
}

TEST_F(RestartModelTest, TheScreenSeesTheDocumentedStates) {
    reports.file(kStallName);
    struct Step {
        const char* name;
        bool decode;  // otherwise analyze
        std::string whileRunning;
        std::string after;
    };
    // The steps build on each other: the decode needs the analysis before it. In the last one the
    // old result, decoded text included, stays on show until the new analysis replaces it.
    const std::vector<Step> steps{
        {"first analysis", false, "no analysis, analyzing", "analysis"},
        {"decode", true, "analysis, decoding", "analysis+decoded"},
        {"analyze again", false, "analysis+decoded, analyzing", "analysis"},
    };
    EXPECT_EQ(screenState(), "no analysis");

    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        auto gate = std::make_shared<Gate>();
        const std::string tool = step.decode ? RestartBlockerService::spindumpPath : RestartBlockerService::logPath;
        const int before = serviceRunner->startedCount(tool);
        if (step.decode) {
            serviceRunner->scriptAny(tool, spindumpWriting("Process: " + kCulprit + "\n", gate));
        } else {
            serviceRunner->scriptAny(tool, {exitWith(1, ""), gate});
        }
        Running run(step.decode ? model->decodeStall() : model->analyze());
        // The tool is held at the gate, so the state read below is that of a run under way. The
        // short pump after this lets a change made too early show itself.
        ASSERT_TRUE(testing::pumpUntil([&] { return serviceRunner->startedCount(tool) == before + 1; }));
        testing::pumpFor(std::chrono::milliseconds(20));
        EXPECT_EQ(screenState(), step.whileRunning);
        gate->open();
        ASSERT_TRUE(run.finish());
        EXPECT_EQ(screenState(), step.after);
    }
}

// Two analyses under way together, as a caller ignoring isAnalyzing could start: the
// second start and the second end write a flag value already there, and notify nobody.
// Every stored analysis notifies.
TEST_F(RestartModelTest, RewritingAFlagWithItsOwnValueNotifiesNobody) {
    Running first(model->analyze());
    Running second(model->analyze());
    ASSERT_TRUE(first.finish());
    ASSERT_TRUE(second.finish());

    std::vector<std::string> flags;
    int stored = 0;
    for (const auto& e : recorder->entries()) {
        if (e.signal == "isAnalyzingChanged") flags.push_back(e.detail);
        if (e.signal == "analysisChanged") ++stored;
    }
    // Only the flag's own signals are compared here; where the two analysisChanged signals fall
    // between them is left open.
    EXPECT_EQ(flags, (std::vector<std::string>{"true", "false"}))
        << ::testing::PrintToString(recorder->lines());
    EXPECT_EQ(stored, 2);
    ASSERT_FALSE(recorder->lines().empty());
    EXPECT_EQ(recorder->lines().front(), "isAnalyzingChanged:true");
    EXPECT_FALSE(model->isAnalyzing());
    EXPECT_FALSE(model->isDecoding());
    EXPECT_TRUE(model->hasAnalysis());
}

TEST_F(RestartModelTest, AModelDestroyedMidAnalysisIsLeftAlone) {
    // The 30 ms run leaves time to destroy the model while the log tool is still busy.
    serviceRunner->scriptAny(RestartBlockerService::logPath,
                             {exitWith(1, ""), nullptr, std::chrono::milliseconds(30)});
    model->startAnalyze();
    ASSERT_TRUE(testing::pumpUntil([&] { return serviceRunner->startedCount(RestartBlockerService::logPath) == 1; }));
    // The recorder watches the model and has to go before it.
    recorder.reset();
    model.reset();
    // Longer than the log run, so its answer comes in with the model already gone.
    testing::pumpFor(std::chrono::milliseconds(80));
    // Destroying the model does not stop the tool: the run that had started still reaches its end.
    EXPECT_EQ(serviceRunner->finishedCount(RestartBlockerService::logPath), 1);
}

}  // namespace
}  // namespace lullwick
