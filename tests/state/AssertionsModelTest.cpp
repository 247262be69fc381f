#include <gtest/gtest.h>

#include <QThread>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "mac/PMSetService.h"
#include "state/AssertionsModel.h"

namespace lullwick {
namespace {

using testing::cannotLaunch;
using testing::exitWith;
using testing::ok;
using testing::Running;
using testing::Scripted;
using testing::ScriptedRunner;
using testing::SignalRecorder;

const std::vector<std::string> kAssertionsArgs{"-g", "assertions"};
const std::vector<std::string> kSettingsArgs{"-g"};

std::vector<std::string> psArgs(Pid pid) { return {"-p", std::to_string(pid), "-o", "comm="}; }

// Three assertions taken on behalf of 501, 501 and 777, and one of the owner's own.
const std::string kListing =
    "2025-03-02 09:41:17 +0100\n"
    "Assertion status system-wide:\n"
    "   PreventUserIdleSystemSleep     1\n"
    "   PreventSystemSleep             1\n"
    "Listed by owning process:\n"
    "   pid 312(coreaudiod): [0x0000000000000051] 00:42:10 PreventUserIdleSystemSleep named: "
    "\"audio output active\" \n"
    "\tCreated for PID: 501. \n"
    "\tResources: audio-out BuiltInSpeakerDevice\n"
    "   pid 313(powerd): [0x0000000000000052] 00:01:00 PreventUserIdleDisplaySleep named: "
    "\"display wake\" \n"
    "\tCreated for PID: 501. \n"
    "   pid 314(runningboardd): [0x0000000000000053] 00:00:05 PreventSystemSleep named: "
    "\"task\" \n"
    "\tCreated for PID: 777. \n"
    "   pid 98217(caffeinate): [0x00045477000194b3] 00:00:03 PreventUserIdleSystemSleep named: "
    "\"caffeinate command-line tool\" \n"
    "No kernel assertions.\n";

// No "Created for PID" line at all.
const std::string kPlainListing =
    "2025-03-02 09:45:00 +0100\n"
    "Listed by owning process:\n"
    "   pid 98217(caffeinate): [0x00045477000194b3] 00:00:03 PreventUserIdleSystemSleep named: "
    "\"caffeinate command-line tool\" \n"
    "No kernel assertions.\n";

std::string namesText(const ResolvedNames& names) {
    std::string out;
    for (const auto& [pid, name] : names) {
        if (!out.empty()) out += ',';
        out += std::to_string(pid) + "=" + name;
    }
    return out;
}

class AssertionsModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        runner = std::make_shared<ScriptedRunner>();
        service = std::make_shared<PMSetService>(
            runner, testing::steppingClock(testing::fixedTime(1'767'225'600)));
        model = std::make_unique<AssertionsModel>(service);
        recorder = std::make_unique<SignalRecorder>(model.get(), [this](const std::string& s) {
            return describe(s);
        });
    }

    // What the screen would read at the moment a signal fires.
    std::string describe(const std::string& signal) const {
        if (signal == "isFetchingChanged") return model->isFetching() ? "true" : "false";
        if (signal == "snapshotChanged")
            return model->snapshot() ? std::to_string(model->snapshot()->assertions.size()) : "none";
        if (signal == "settingsRawChanged") return model->settingsRaw();
        if (signal == "lastErrorChanged") return model->lastError() ? "set" : "absent";
        if (signal == "resolvedNamesChanged") return namesText(model->resolvedNames());
        if (signal == "showNonBlockedFirstChanged") return model->showNonBlockedFirst() ? "true" : "false";
        return "?";
    }

    void refresh() {
        Running run(model->refresh());
        ASSERT_TRUE(run.finish());
    }

    int runsOf(const std::string& executable, const std::vector<std::string>& arguments) const {
        int n = 0;
        for (const auto& r : runner->runs()) n += (r.executable == executable && r.arguments == arguments);
        return n;
    }

    std::shared_ptr<ScriptedRunner> runner;
    std::shared_ptr<PMSetService> service;
    std::unique_ptr<AssertionsModel> model;
    std::unique_ptr<SignalRecorder> recorder;
};

TEST_F(AssertionsModelTest, SuccessfulRefreshChangesFieldsInOrderAndLooksEachPidUpOnce) {
    runner->script(PMSetService::executablePath, kAssertionsArgs, {ok(kListing)});
    runner->script(PMSetService::executablePath, kSettingsArgs, {ok("System-wide power settings:\n")});
    runner->script(PMSetService::psPath, psArgs(501),
                   {ok("/System/Library/CoreServices/Finder.app/Contents/MacOS/Finder\n")});
    runner->script(PMSetService::psPath, psArgs(777), {ok("Music\n")});

    refresh();

    const auto lines = recorder->lines();
    ASSERT_EQ(lines.size(), 6u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "isFetchingChanged:true");
    EXPECT_EQ(lines[1], "snapshotChanged:4");
    EXPECT_EQ(lines[2], "settingsRawChanged:System-wide power settings:\n");
    // One name at a time, whichever lookup finished first.
    EXPECT_TRUE(lines[3] == "resolvedNamesChanged:501=Finder" || lines[3] == "resolvedNamesChanged:777=Music")
        << lines[3];
    EXPECT_EQ(lines[4], "resolvedNamesChanged:501=Finder,777=Music");
    EXPECT_EQ(lines[5], "isFetchingChanged:false");
    EXPECT_TRUE(recorder->allOnThread(QThread::currentThread()));

    EXPECT_EQ(runsOf(PMSetService::psPath, psArgs(501)), 1);
    EXPECT_EQ(runsOf(PMSetService::psPath, psArgs(777)), 1);
    EXPECT_EQ(runner->startedCount(PMSetService::psPath), 2);
    for (const auto& r : runner->runs()) {
        if (r.executable == PMSetService::psPath) {
            EXPECT_NE(r.arguments[1], "312");  // owners are not looked up
        }
    }

    ASSERT_TRUE(model->hasSnapshot());
    EXPECT_EQ(model->snapshot()->rawOutput(), kListing);
    std::vector<std::optional<Pid>> createdFor;
    for (const auto& a : model->snapshot()->assertions) createdFor.push_back(a.createdForPID);
    EXPECT_EQ(createdFor, (std::vector<std::optional<Pid>>{501, 501, 777, std::nullopt}));
    EXPECT_EQ(model->capturedAt().toMSecsSinceEpoch(),
              std::chrono::duration_cast<std::chrono::milliseconds>(
                  model->snapshot()->capturedAt.time_since_epoch())
                  .count());
    EXPECT_FALSE(model->hasLastError());
    EXPECT_TRUE(model->lastErrorText().isEmpty());
    EXPECT_FALSE(model->isFetching());
}

TEST_F(AssertionsModelTest, EachNameAppearsAsSoonAsItsLookupEnds) {
    auto gate501 = std::make_shared<testing::Gate>();
    auto gate777 = std::make_shared<testing::Gate>();
    runner->script(PMSetService::executablePath, kAssertionsArgs, {ok(kListing)});
    runner->script(PMSetService::executablePath, kSettingsArgs, {ok("S")});
    runner->script(PMSetService::psPath, psArgs(501), {ok("Finder\n"), gate501});
    runner->script(PMSetService::psPath, psArgs(777), {ok("Music\n"), gate777});

    Running run(model->refresh());
    ASSERT_TRUE(testing::pumpUntil([&] { return runner->startedCount(PMSetService::psPath) == 1; }));
    const bool firstIs501 = runner->runs().back().arguments[1] == "501";
    (firstIs501 ? gate501 : gate777)->open();

    const std::string firstName = firstIs501 ? "501=Finder" : "777=Music";
    ASSERT_TRUE(testing::pumpUntil([&] { return namesText(model->resolvedNames()) == firstName; }));
    // The first name is on show while the other lookup is still running.
    EXPECT_EQ(runner->finishedCount(PMSetService::psPath), 1);
    EXPECT_TRUE(model->isFetching());
    EXPECT_FALSE(run.done());

    (firstIs501 ? gate777 : gate501)->open();
    ASSERT_TRUE(run.finish());
    EXPECT_EQ(namesText(model->resolvedNames()), "501=Finder,777=Music");
    EXPECT_EQ(recorder->lines().back(), "isFetchingChanged:false");
}

TEST_F(AssertionsModelTest, SnapshotIsStoredBeforeSettingsEndAndErrorClearsOnlyAfterThem) {
    runner->script(PMSetService::executablePath, kAssertionsArgs, {exitWith(1, "")});
    runner->script(PMSetService::executablePath, kSettingsArgs, {ok("old")});
    refresh();
    ASSERT_EQ(model->lastErrorText(), "pmset exited with status 1.");
    recorder->clear();

    auto settingsGate = std::make_shared<testing::Gate>();
    runner->script(PMSetService::executablePath, kAssertionsArgs, {ok(kPlainListing)});
    runner->script(PMSetService::executablePath, kSettingsArgs, {ok("new settings"), settingsGate});

    Running run(model->refresh());
    ASSERT_TRUE(testing::pumpUntil([&] { return model->hasSnapshot(); }));
    testing::pumpFor(std::chrono::milliseconds(30));
    // The settings tool is still running: the error and the old settings text stay.
    EXPECT_EQ(runsOf(PMSetService::executablePath, kSettingsArgs), 2);
    EXPECT_TRUE(model->hasLastError());
    EXPECT_EQ(model->settingsRaw(), "");
    EXPECT_TRUE(model->isFetching());
    EXPECT_EQ(recorder->lines(), (std::vector<std::string>{"isFetchingChanged:true", "snapshotChanged:1"}));

    settingsGate->open();
    ASSERT_TRUE(run.finish());
    EXPECT_EQ(recorder->lines(),
              (std::vector<std::string>{"isFetchingChanged:true", "snapshotChanged:1",
                                        "settingsRawChanged:new settings", "lastErrorChanged:absent",
                                        "isFetchingChanged:false"}));
}

// What the runner gives for a pmset ended at its limit.
ProcessResult ranOutOfTime() {
    ProcessResult r;
    r.timedOutAfter = PMSetService::pmsetTimeLimit;
    r.exitStatus = -1;
    return r;
}

// One model through a run of readings; each step's signals and resulting fields.
TEST_F(AssertionsModelTest, ReadingsKeepOrReplaceTheStateAsTheyShould) {
    struct Step {
        const char* name;
        ProcessResult assertions;
        ProcessResult settings;
        std::optional<std::string> expectedRaw;  // absent: no snapshot
        std::string expectedSettings;
        std::optional<std::string> expectedError;
        std::string expectedNames;
        std::vector<std::string> expectedSignals;
        int expectedLookups;  // ps runs of this step: one per distinct "Created for" PID
    };
    // 777's process has gone, so only 501 is ever named.
    runner->script(PMSetService::psPath, psArgs(501), {ok("Finder\n")});
    runner->script(PMSetService::psPath, psArgs(777), {ok("")});

    const std::vector<Step> steps{
        {"first reading fails", exitWith(1, "pmset: no such thing\n"), ok("S0"), std::nullopt, "",
         "pmset exited with status 1.\n\npmset: no such thing\n", "",
         {"isFetchingChanged:true", "lastErrorChanged:set", "isFetchingChanged:false"}, 0},
        {"first success", ok(kListing), ok("S1\n"), kListing, "S1\n", std::nullopt, "501=Finder",
         {"isFetchingChanged:true", "snapshotChanged:4", "settingsRawChanged:S1\n",
          "lastErrorChanged:absent", "resolvedNamesChanged:501=Finder", "isFetchingChanged:false"}, 2},
        {"failure after success keeps the reading", cannotLaunch("No such file or directory"), ok("S2"),
         kListing, "S1\n", "Couldn't run pmset: No such file or directory", "501=Finder",
         {"isFetchingChanged:true", "lastErrorChanged:set", "isFetchingChanged:false"}, 0},
        {"a pmset past its time limit is an error that keeps the reading", ranOutOfTime(), ok("S3"), kListing,
         "S1\n", "pmset didn't finish within 20 seconds.", "501=Finder",
         {"isFetchingChanged:true", "lastErrorChanged:set", "isFetchingChanged:false"}, 0},
        {"next success clears the error", ok(kPlainListing), ok("S1\n"), kPlainListing, "S1\n",
         std::nullopt, "",
         {"isFetchingChanged:true", "snapshotChanged:1", "lastErrorChanged:absent",
          "resolvedNamesChanged:", "isFetchingChanged:false"}, 0},
        {"only the settings fail", ok(kListing), exitWith(2, "bad"), kListing, "", std::nullopt,
         "501=Finder",
         {"isFetchingChanged:true", "snapshotChanged:4", "settingsRawChanged:",
          "resolvedNamesChanged:501=Finder", "isFetchingChanged:false"}, 2},
        {"an equal reading notifies only what is rewritten", ok(kListing), exitWith(2, "bad"), kListing,
         "", std::nullopt, "501=Finder",
         {"isFetchingChanged:true", "snapshotChanged:4", "resolvedNamesChanged:",
          "resolvedNamesChanged:501=Finder", "isFetchingChanged:false"}, 2},
    };

    model->setShowNonBlockedFirst(false);
    recorder->clear();
    std::optional<qint64> lastCapturedAt;

    int round = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ++round;
        runner->script(PMSetService::executablePath, kAssertionsArgs, {step.assertions});
        runner->script(PMSetService::executablePath, kSettingsArgs, {step.settings});
        recorder->clear();
        const int lookupsBefore = runner->startedCount(PMSetService::psPath);

        refresh();

        EXPECT_EQ(recorder->lines(), step.expectedSignals);
        EXPECT_EQ(runner->startedCount(PMSetService::psPath) - lookupsBefore, step.expectedLookups);
        // The settings request runs on every reading, even when the listing failed.
        EXPECT_EQ(runsOf(PMSetService::executablePath, kSettingsArgs), round);
        EXPECT_EQ(model->hasSnapshot(), step.expectedRaw.has_value());
        if (step.expectedRaw && model->hasSnapshot()) {
            EXPECT_EQ(model->snapshot()->rawOutput(), *step.expectedRaw);
        }
        if (!step.assertions.launched() || step.assertions.exitStatus != 0) {
            // A failure leaves the snapshot that was there, capture time and all.
            if (lastCapturedAt) {
                EXPECT_EQ(model->capturedAt().toMSecsSinceEpoch(), *lastCapturedAt);
            } else {
                EXPECT_FALSE(model->capturedAt().isValid());
            }
        } else {
            if (lastCapturedAt) {
                EXPECT_NE(model->capturedAt().toMSecsSinceEpoch(), *lastCapturedAt);
            }
            lastCapturedAt = model->capturedAt().toMSecsSinceEpoch();
        }
        EXPECT_EQ(model->settingsRaw(), step.expectedSettings);
        EXPECT_EQ(model->settingsRawText().toStdString(), step.expectedSettings);
        EXPECT_EQ(model->lastError(), step.expectedError);
        EXPECT_EQ(model->lastErrorText().toStdString(), step.expectedError.value_or(""));
        EXPECT_EQ(namesText(model->resolvedNames()), step.expectedNames);
        EXPECT_FALSE(model->isFetching());
        EXPECT_FALSE(model->showNonBlockedFirst());
    }
}

TEST_F(AssertionsModelTest, DisplayPreferenceNotifiesOnlyOnChange) {
    EXPECT_TRUE(model->showNonBlockedFirst());
    model->setShowNonBlockedFirst(true);
    EXPECT_TRUE(recorder->lines().empty());
    model->setShowNonBlockedFirst(false);
    model->setShowNonBlockedFirst(false);
    EXPECT_EQ(recorder->lines(), (std::vector<std::string>{"showNonBlockedFirstChanged:false"}));
}

TEST_F(AssertionsModelTest, ToolRunsNeverOverlapAndNeverRunOnTheInterfaceThread) {
    // Each run takes a while, so runs started together would be seen overlapping.
    const auto slow = std::chrono::milliseconds(15);
    runner->script(PMSetService::executablePath, kAssertionsArgs, {ok(kListing), nullptr, slow});
    runner->script(PMSetService::executablePath, kSettingsArgs, {ok("S"), nullptr, slow});
    runner->script(PMSetService::psPath, psArgs(501), {ok("Finder\n"), nullptr, slow});
    runner->script(PMSetService::psPath, psArgs(777), {ok("Music\n"), nullptr, slow});

    // Two readings under way together, as a caller ignoring isFetching could start.
    Running first(model->refresh());
    Running second(model->refresh());
    ASSERT_TRUE(first.finish());
    ASSERT_TRUE(second.finish());

    const auto runs = runner->runs();
    ASSERT_EQ(runs.size(), 8u);
    EXPECT_EQ(runner->maxConcurrent(), 1);
    auto sorted = runs;
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    for (std::size_t i = 1; i < sorted.size(); ++i) EXPECT_LE(sorted[i - 1].end, sorted[i].start);
    const auto interfaceThread = std::this_thread::get_id();
    for (const auto& r : runs) EXPECT_NE(r.thread, interfaceThread) << r.executable;
    EXPECT_TRUE(recorder->allOnThread(QThread::currentThread()));
    EXPECT_EQ(namesText(model->resolvedNames()), "501=Finder,777=Music");
}

TEST_F(AssertionsModelTest, AModelDestroyedMidReadingIsLeftAlone) {
    const auto slow = std::chrono::milliseconds(20);
    runner->script(PMSetService::executablePath, kAssertionsArgs, {ok(kListing), nullptr, slow});
    runner->script(PMSetService::executablePath, kSettingsArgs, {ok("S"), nullptr, slow});
    runner->script(PMSetService::psPath, psArgs(501), {ok("Finder\n"), nullptr, slow});

    model->startRefresh();
    ASSERT_TRUE(testing::pumpUntil([&] { return model->hasSnapshot(); }));
    recorder.reset();
    model.reset();
    // The pending answers arrive after the model is gone; nothing may touch it.
    testing::pumpFor(std::chrono::milliseconds(100));
    const auto runs = runner->runs();
    EXPECT_TRUE(std::all_of(runs.begin(), runs.end(), [](const auto& r) { return r.finished; }));
}

}  // namespace
}  // namespace lullwick
