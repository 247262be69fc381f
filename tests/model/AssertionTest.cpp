#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/Assertion.h"

namespace lullwick {
namespace {

TEST(SleepKindTest, TitlesRoundTripExactly) {
    EXPECT_EQ(kindTitle(SleepKind::idleSystem), "Idle system sleep");
    EXPECT_EQ(kindTitle(SleepKind::system), "All system sleep");
    EXPECT_EQ(kindTitle(SleepKind::display), "Display sleep");
    for (SleepKind kind : allSleepKinds) EXPECT_EQ(sleepKindFromTitle(kindTitle(kind)), kind);
    EXPECT_EQ(sleepKindFromTitle("display sleep"), std::nullopt);
    EXPECT_EQ(sleepKindFromTitle("Display sleep "), std::nullopt);
    EXPECT_EQ(sleepKindFromTitle(""), std::nullopt);
}

TEST(SleepKindsTest, HoldsEachKindApart) {
    SleepKinds kinds;
    EXPECT_TRUE(kinds.none());
    kinds.add(SleepKind::display);
    EXPECT_TRUE(kinds.has(SleepKind::display));
    EXPECT_FALSE(kinds.has(SleepKind::idleSystem));
    kinds |= {SleepKind::idleSystem, SleepKind::system};
    EXPECT_EQ(kinds, SleepKinds::all());
    kinds.remove(SleepKind::system);
    EXPECT_EQ(kinds, (SleepKinds{SleepKind::idleSystem, SleepKind::display}));
}

// A row as a platform hands it over: the kinds it keeps off and those it is listed under.
Assertion row(std::string name, SleepKinds blocks, SleepKinds listedUnder) {
    Assertion a;
    a.id = Uuid::random();
    a.setProcessName(name);
    a.blocks = blocks;
    a.listedUnder = listedUnder;
    return a;
}

std::vector<std::string> namesOf(const std::vector<const Assertion*>& rows) {
    std::vector<std::string> names;
    for (const Assertion* a : rows) names.emplace_back(a->processName());
    return names;
}

TEST(SnapshotTest, ListsRowsWhereTheirPlatformListedThemAndBlocksByWhatTheyKeepOff) {
    AssertionsSnapshot s;
    const SleepKinds idle{SleepKind::idleSystem};
    const SleepKinds all = SleepKinds::all();
    s.assertions = {row("backup", all, all), row("backup-idle", idle, {}), row("player", idle, idle),
                    row("disk", {}, {})};
    const auto lists = s.blockerEntriesByKind();
    EXPECT_EQ(namesOf(lists[0]), (std::vector<std::string>{"backup", "player"}));
    EXPECT_EQ(namesOf(lists[1]), (std::vector<std::string>{"backup"}));
    EXPECT_EQ(namesOf(lists[2]), (std::vector<std::string>{"backup"}));
    EXPECT_EQ(namesOf(s.blockerEntries(SleepKind::idleSystem)), namesOf(lists[0]));
    // A row left out of a list is no row that blocks nothing.
    EXPECT_EQ(namesOf(s.nonBlockingEntries()), (std::vector<std::string>{"disk"}));
    for (SleepKind kind : allSleepKinds) EXPECT_TRUE(s.isBlocked(kind)) << kindTitle(kind);
    s.assertions = {row("backup-idle", idle, {})};
    EXPECT_TRUE(s.isBlocked(SleepKind::idleSystem));
    EXPECT_FALSE(s.isBlocked(SleepKind::system));
}

TEST(AssertionTest, ASetFieldLeavesTheTextOtherRowsShareAlone) {
    auto text = std::make_shared<KeptText>();
    Assertion::Fields fields;
    fields.processName = text->keep("caffeinate");
    fields.title = text->keep("Keeping the Mac awake");
    const Assertion first(text, fields);
    Assertion second(text, fields);
    second.setProcessName("backupd");
    second.set(&RowTexts::note, std::optional<std::string_view>("Held by root"));
    EXPECT_EQ(first.processName(), "caffeinate");
    EXPECT_EQ(second.processName(), "backupd");
    EXPECT_EQ(second.title(), "Keeping the Mac awake");
    EXPECT_EQ(second.note(), "Held by root");
    EXPECT_EQ(first.note(), std::nullopt);
    EXPECT_FALSE(first == second);
    Assertion copy = second;
    EXPECT_EQ(copy, second);
}

TEST(SnapshotTest, CreatedForPidsAreEachLookedUpOnce) {
    AssertionsSnapshot s;
    for (const Pid pid : {Pid{501}, Pid{777}, Pid{501}}) {
        Assertion a;
        a.createdForPID = pid;
        s.assertions.push_back(a);
    }
    s.assertions.emplace_back();
    EXPECT_EQ(s.createdForPIDs(), (std::set<Pid>{501, 777}));
}

}  // namespace
}  // namespace lullwick
