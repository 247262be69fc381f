#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mac/AssertionKind.h"
#include "mac/PMSetRows.h"
#include "PMSetTestSupport.h"

namespace lullwick {
namespace {

using Case = AssertionKind::Case;
using testing::assertionOf;

struct KindRow {
    Case kase;
    std::string typeString;
    std::string description;
    std::vector<SleepKind> blocks;
};

const std::vector<KindRow>& kindTable() {
    static const std::vector<KindRow> rows{
        {Case::preventUserIdleSystemSleep, "PreventUserIdleSystemSleep", "Keeping the Mac awake while otherwise idle.", {SleepKind::idleSystem}},
        {Case::preventSystemSleep, "PreventSystemSleep", "Preventing all system sleep, including when plugged in. (Released on battery.)", {SleepKind::idleSystem, SleepKind::system, SleepKind::display}},
        {Case::preventUserIdleDisplaySleep, "PreventUserIdleDisplaySleep", "Keeping the display from sleeping when otherwise idle.", {SleepKind::idleSystem, SleepKind::display}},
        {Case::preventDiskIdle, "PreventDiskIdle", "Keeping a disk spun up; doesn’t affect system or display sleep.", {}},
        {Case::userIsActive, "UserIsActive", "User is currently active (recent keyboard or mouse input). Times out after a few minutes.", {}},
        {Case::systemIsActive, "SystemIsActive", "System reports it’s active right now; can revert sleep in progress.", {SleepKind::idleSystem}},
        {Case::noIdleSleepLegacy, "NoIdleSleepAssertion", "Keeping the Mac awake while otherwise idle.", {SleepKind::idleSystem}},
        {Case::noDisplaySleepLegacy, "NoDisplaySleepAssertion", "Keeping the display from sleeping when otherwise idle.", {SleepKind::idleSystem, SleepKind::display}},
        {Case::denySystemSleepLegacy, "DenySystemSleep", "Preventing all system sleep, including when plugged in. (Released on battery.)", {SleepKind::idleSystem, SleepKind::system, SleepKind::display}},
        {Case::backgroundTask, "BackgroundTask", "Running a background task. Holds idle sleep only while plugged in.", {SleepKind::idleSystem}},
        {Case::applePushServiceTask, "ApplePushServiceTask", "Apple Push Notification Service activity. Holds idle sleep only while plugged in.", {SleepKind::idleSystem}},
        {Case::interactivePushServiceTask, "InteractivePushServiceTask", "Delivering an interactive push notification. Brief; AC-only.", {SleepKind::idleSystem}},
        {Case::softwareUpdateTask, "SoftwareUpdateTask", "macOS software update is running. Holds idle sleep only while plugged in.", {SleepKind::idleSystem}},
        {Case::maintenanceWake, "MaintenanceWake", "System is in DarkWake to do maintenance. AC-only.", {SleepKind::idleSystem}},
        {Case::networkClientActive, "NetworkClientActive", "A network client connection is active (file sharing, screen sharing, SMB, etc.).", {SleepKind::idleSystem}},
        {Case::externalMedia, "ExternalMedia", "External storage is mounted. Informational on modern macOS — does not prevent sleep on its own.", {}},
        {Case::displayWake, "DisplayWake", "Display is awake to show a notification.", {}},
        {Case::requiresDisplayAudio, "RequiresDisplayAudio", "Audio is playing through the display (HDMI/DisplayPort). Screensaver may run; the panel stays powered.", {}},
        {Case::awakeOnReservePower, "AwakeOnReservePower", "Held awake even on reserve battery.", {}},
        {Case::internalPreventSleep, "InternalPreventSleep", "Short-lived powerd proxy while transitioning sleep state.", {}},
        {Case::internalPreventDisplaySleep, "InternalPreventDisplaySleep", "Short-lived powerd proxy while transitioning display sleep state.", {}},
    };
    return rows;
}

TEST(AssertionKindTest, EveryTypeStringMapsToItsCaseTextAndBlockedSet) {
    ASSERT_EQ(kindTable().size(), 21u);
    for (const KindRow& row : kindTable()) {
        SCOPED_TRACE(row.typeString);
        const AssertionKind kind(row.typeString);
        EXPECT_EQ(kind.value(), row.kase);
        EXPECT_EQ(kind, AssertionKind::named(row.kase));
        EXPECT_EQ(kind.typeString(), row.typeString);
        EXPECT_TRUE(kind.otherText().empty());
        EXPECT_EQ(kind.humanDescription(), row.description);
        EXPECT_EQ(kind.blockedSleepKinds(), row.blocks);
        for (SleepKind sleep : allSleepKinds) {
            const bool listed =
                std::find(row.blocks.begin(), row.blocks.end(), sleep) != row.blocks.end();
            EXPECT_EQ(kind.blocks(sleep), listed) << kindTitle(sleep);
        }
    }
}

TEST(AssertionKindTest, MatchingIsExactAndCaseSensitive) {
    struct Other {
        std::string text;
        std::string description;
    };
    const std::vector<Other> others{
        {"preventsystemsleep", "Assertion: preventsystemsleep."},
        {"PREVENTSYSTEMSLEEP", "Assertion: PREVENTSYSTEMSLEEP."},
        {" PreventSystemSleep", "Assertion:  PreventSystemSleep."},
        {"PreventSystemSleep ", "Assertion: PreventSystemSleep ."},
        {"PreventSystemSleepX", "Assertion: PreventSystemSleepX."},
        {"", "Assertion: ."},
        {"EnableIdleSleep", "Assertion: EnableIdleSleep."},
    };
    for (const Other& o : others) {
        SCOPED_TRACE("[" + o.text + "]");
        const AssertionKind kind(o.text);
        EXPECT_EQ(kind.value(), Case::other);
        EXPECT_EQ(kind.otherText(), o.text);
        EXPECT_EQ(kind.typeString(), o.text);
        EXPECT_EQ(kind.humanDescription(), o.description);
        EXPECT_TRUE(kind.blockedSleepKinds().empty());
    }
}

TEST(AssertionKindTest, EqualityTellsOtherTextsAndNamedCasesApart) {
    EXPECT_EQ(AssertionKind("Foo"), AssertionKind("Foo"));
    EXPECT_NE(AssertionKind("Foo"), AssertionKind("Bar"));
    EXPECT_NE(AssertionKind("UserIsActive"), AssertionKind("PreventDiskIdle"));
    // A named case never equals an `other`, whatever its text.
    EXPECT_NE(AssertionKind("UserIsActive"), AssertionKind(std::string_view{}));
}

TEST(CreatedForPIDTest, ReadsTheFirstLineThatGivesANumber) {
    struct Row {
        const char* name;
        std::optional<std::string> extras;
        std::optional<Pid> expected;
    };
    const std::vector<Row> rows{
        {"no extras", std::nullopt, std::nullopt},
        {"empty extras", std::string(), std::nullopt},
        {"full stop", "Created for PID: 1234.", 1234},
        {"full stop and space as the tool prints it", "Created for PID: 1840. ", 1840},
        {"plus sign and comma", "Created for PID: +1234,", 1234},
        {"negative", "Created for PID: -7.", -7},
        {"tab before the number", "Created for PID:\t55", 55},
        {"marker in the middle of a line", "Note Created for PID: 9.", 9},
        {"only spaces and full stops", "Created for PID:  . .", std::nullopt},
        {"letters then number on the next line", "Created for PID: abc\nCreated for PID: 42",
         42},
        {"skipped first line, number later", "Resources: audio-out\n\nCreated for PID: 7.", 7},
        {"number then a word in parentheses", "Created for PID: 12 (launchd)", std::nullopt},
        {"number then a description", "Created for PID: 1840. Description: x", std::nullopt},
        {"lower-case marker", "created for pid: 12", std::nullopt},
        {"marker without colon", "Created for PID 12", std::nullopt},
        {"overflow", "Created for PID: 99999999999999999999", std::nullopt},
        {"first of two numbers wins", "Created for PID: 1\nCreated for PID: 2", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(pmsetrows::createdForPID(row.extras), row.expected);
    }
}

TEST(PMSetReasonTest, FriendlyMeansProseOrFewerThanTwoDots) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", true},           {"Playing audio", true}, {"backupd", true},
        {"com.example", true}, {"a.b", true},          {"a.b.c", false},
        {"a.b.c d", true},     {"com.example.audio.context42.idle", false},
        {"..", false},         {"a\tb.c.d", false},    {" ..", true},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(pmsetrows::looksLikeFriendlyReason(input), expected) << "input '" << input << "'";
    }
}

TEST(PMSetReasonTest, LocalizedValueComesFromTheFirstMarkedLine) {
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> cases = {
        {std::nullopt, std::nullopt},
        {"Details: x", std::nullopt},
        {"", std::nullopt},
        {"Localized=THE TOOL IS PREVENTING SLEEP.", "THE TOOL IS PREVENTING SLEEP."},
        {"Localized= \t Backing up \t", "Backing up"},
        {"Details: x\nLocalized=Backing up\nLocalized=Second", "Backing up"},
        // The first marked line is blank after trimming: the search stops there.
        {"Details: x\nLocalized=   \nLocalized=Backing up", std::nullopt},
        {"localized=lower case", std::nullopt},
        {"Note Localized=a Localized=b", "a Localized=b"},
        {"Localized=\u2003Wide space\u2003", "Wide space"},
    };
    for (const auto& [extras, expected] : cases) {
        SCOPED_TRACE(extras.value_or("<absent>"));
        EXPECT_EQ(pmsetrows::localizedReason(extras), expected);
    }
}

// The title a row is given: the catalogue's headline for its process, else the entry's
// own friendly reason, else what its type does.
TEST(PMSetReasonTest, ReasonTextPrecedence) {
    constexpr const char* kIdleDescription = "Keeping the Mac awake while otherwise idle.";
    struct Case {
        const char* name;
        testing::EntryFields fields;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"catalogue headline beats every own text",
         {1, "caffeinate", "PreventUserIdleSystemSleep", "00:00:01", "Friendly reason",
          "Localized=Friendly localized"},
         "The caffeinate tool is keeping your Mac awake"},
        {"friendly localized value beats the named reason",
         {1, "Worker", "PreventUserIdleSystemSleep", "00:00:01", "Named reason", "Localized=Backing up"},
         "Backing up"},
        {"unfriendly localized value skips the named reason",
         {1, "Worker", "PreventUserIdleSystemSleep", "00:00:01", "Backing up your Mac",
          "Localized=com.example.backup.auto"},
         kIdleDescription},
        {"blank first marker lets the named reason in",
         {1, "Worker", "PreventUserIdleSystemSleep", "00:00:01", "Backing up your Mac",
          "Details: x\nLocalized=   \nLocalized=Backing up"},
         "Backing up your Mac"},
        {"friendly named reason without extras",
         {1, "SlideDeck", "PreventUserIdleDisplaySleep", "00:00:01", "Presentation in progress", std::nullopt},
         "Presentation in progress"},
        {"unfriendly named reason",
         {1, "Worker", "PreventUserIdleSystemSleep", "00:00:01", "com.example.worker.idle", std::nullopt},
         kIdleDescription},
        {"empty named reason",
         {1, "Worker", "PreventUserIdleSystemSleep", "00:00:01", "", std::nullopt}, kIdleDescription},
        {"nothing at all, unknown type",
         {1, "Worker", "MadeUpType", "00:00:01", std::nullopt, std::nullopt}, "Assertion: MadeUpType."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(testing::rowOfEntry(c.fields).title(), c.expected);
    }
}

// What the reports show of a row besides its title, as the entry gives it: the process
// line's activity from the type, the catalogue's call to action, and the process it was
// created for from its continuation lines.
TEST(PMSetRowTest, TakesItsTextsAndCreatedForProcessFromTheEntry) {
    constexpr const char* kIdleActivity = "\u2014Keeping the Mac awake while otherwise idle.";
    struct Case {
        const char* name;
        testing::EntryFields fields;
        std::string activity;
        std::optional<Pid> createdFor;
        std::optional<std::string> callToAction;
    };
    const std::vector<Case> cases = {
        {"catalogued holder created for another process",
         {4021, "caffeinate", "PreventUserIdleSystemSleep", "00:00:07", std::nullopt, "Created for PID: 900"},
         kIdleActivity, 900,
         "Find the Terminal window that ran it and quit that session, or wait for its timer to fire (often a "
         "fixed number of seconds)."},
        {"created-for line after another line",
         {-4021, "Worker", "PreventUserIdleSystemSleep", "01:30:00", std::nullopt, "Details: x\nCreated for PID: 3988."},
         kIdleActivity, 3988, std::nullopt},
        {"unknown type", {1, "Worker", "MadeUpType"}, "\u2014Assertion: MadeUpType.", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Assertion row = testing::rowOfEntry(c.fields);
        EXPECT_EQ(row.pid, c.fields.pid);
        EXPECT_EQ(row.activity(), c.activity);
        EXPECT_EQ(row.createdForPID, c.createdFor);
        EXPECT_EQ(row.callToAction(), c.callToAction);
    }
}

std::vector<Pid> pidsOf(const std::vector<Assertion>& list) {
    std::vector<Pid> pids;
    for (const Assertion& a : list) pids.push_back(a.pid.value_or(0));
    return pids;
}

std::vector<std::string> typesOf(const std::vector<Assertion>& list) {
    std::vector<std::string> types;
    for (const Assertion& a : list) types.emplace_back(a.type());
    return types;
}

TEST(BlockersTest, SystemHolderHidesItsOwnIdleAssertionOnly) {
    AssertionsSnapshot s;
    s.assertions = {
        assertionOf(100, "PreventUserIdleSystemSleep"),
        assertionOf(200, "PreventUserIdleSystemSleep"),
        assertionOf(100, "PreventSystemSleep"),
        assertionOf(300, "NoIdleSleepAssertion"),
        assertionOf(300, "DenySystemSleep"),
        assertionOf(100, "BackgroundTask"),
        assertionOf(400, "PreventUserIdleDisplaySleep"),
    };
    pmsetrows::listUnderKinds(s.assertions);
    const std::vector<Assertion> idle = s.blockers(SleepKind::idleSystem);
    EXPECT_EQ(pidsOf(idle), (std::vector<Pid>{200, 100, 300, 100, 400}));
    EXPECT_EQ(typesOf(idle),
              (std::vector<std::string>{"PreventUserIdleSystemSleep", "PreventSystemSleep",
                                        "DenySystemSleep", "BackgroundTask",
                                        "PreventUserIdleDisplaySleep"}));
    // Records come back whole, ids included; the views point into the snapshot.
    EXPECT_EQ(idle[1], s.assertions[2]);
    EXPECT_EQ(s.blockerEntriesByKind()[0][1], &s.assertions[2]);

    EXPECT_EQ(typesOf(s.blockers(SleepKind::system)),
              (std::vector<std::string>{"PreventSystemSleep", "DenySystemSleep"}));
    EXPECT_EQ(typesOf(s.blockers(SleepKind::display)),
              (std::vector<std::string>{"PreventSystemSleep", "DenySystemSleep",
                                        "PreventUserIdleDisplaySleep"}));
    // The hidden idle assertions are still in the snapshot, and are not "non-blocking".
    EXPECT_EQ(s.assertions.size(), 7u);
    EXPECT_TRUE(s.nonBlockingAssertions().empty());
}

TEST(BlockersTest, AnyProcessNumberIsMatchedExactly) {
    // Saved listings can carry any number, the smallest one included; many holders with
    // neighbouring numbers must not be taken for one another.
    constexpr Pid smallest = std::numeric_limits<Pid>::min();
    AssertionsSnapshot s;
    for (Pid pid = 1000; pid < 1400; ++pid) s.assertions.push_back(assertionOf(pid, "PreventSystemSleep"));
    for (const Pid pid : {Pid{-4021}, smallest}) s.assertions.push_back(assertionOf(pid, "PreventSystemSleep"));
    for (const Pid pid : {Pid{-4021}, smallest, Pid{999}, Pid{1000}, Pid{1399}, Pid{1400}, Pid{0}}) {
        s.assertions.push_back(assertionOf(pid, "PreventUserIdleSystemSleep"));
    }
    pmsetrows::listUnderKinds(s.assertions);
    std::vector<Pid> shownIdle;
    for (const Assertion& a : s.blockers(SleepKind::idleSystem)) {
        if (AssertionKind(a.type()).is(AssertionKind::Case::preventUserIdleSystemSleep)) shownIdle.push_back(*a.pid);
    }
    EXPECT_EQ(shownIdle, (std::vector<Pid>{999, 1400, 0}));
}

TEST(BlockersTest, IdleAssertionOfAnotherProcessIsNotHidden) {
    AssertionsSnapshot s;
    s.assertions = {assertionOf(100, "PreventSystemSleep"),
                    assertionOf(101, "PreventUserIdleSystemSleep")};
    pmsetrows::listUnderKinds(s.assertions);
    EXPECT_EQ(pidsOf(s.blockers(SleepKind::idleSystem)), (std::vector<Pid>{100, 101}));
}

TEST(BlockersTest, NonBlockingKindsBlockNothingAndAreListedInOrder) {
    AssertionsSnapshot s;
    s.assertions = {assertionOf(1, "UserIsActive"), assertionOf(2, "PreventDiskIdle"),
                    assertionOf(3, "ExternalMedia"), assertionOf(4, "SomethingNew")};
    pmsetrows::listUnderKinds(s.assertions);
    for (SleepKind kind : allSleepKinds) EXPECT_TRUE(s.blockers(kind).empty()) << kindTitle(kind);
    EXPECT_EQ(s.nonBlockingAssertions(), s.assertions);
}

TEST(BlockersTest, MixedSnapshotSplitsIntoBlockersAndNonBlocking) {
    AssertionsSnapshot s;
    s.assertions = {assertionOf(1, "UserIsActive"), assertionOf(2, "SystemIsActive"),
                    assertionOf(3, "InternalPreventSleep"), assertionOf(4, "NoDisplaySleepAssertion")};
    pmsetrows::listUnderKinds(s.assertions);
    EXPECT_EQ(pidsOf(s.blockers(SleepKind::idleSystem)), (std::vector<Pid>{2, 4}));
    EXPECT_EQ(pidsOf(s.blockers(SleepKind::display)), (std::vector<Pid>{4}));
    EXPECT_TRUE(s.blockers(SleepKind::system).empty());
    EXPECT_EQ(pidsOf(s.nonBlockingAssertions()), (std::vector<Pid>{1, 3}));
}

}  // namespace
}  // namespace lullwick
