#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Builders.h"
#include "reports/WatchChanges.h"

namespace lullwick {
namespace {

using namespace testing;

std::vector<std::string> namesOf(const std::vector<const Assertion*>& rows) {
    std::vector<std::string> names;
    for (const Assertion* row : rows) names.emplace_back(row->processName());
    return names;
}

TEST(WatchChanges, RowsNewAndGoneBetweenTwoReadings) {
    const RowFields backup{.blocks = kAllSleep, .pid = 501, .processName = "backupd", .type = "backup",
                           .timeHeld = "0:01:00", .namedReason = "Backing up"};
    const RowFields player{.blocks = kIdle, .pid = 312, .processName = "coreaudiod", .type = "audio",
                           .timeHeld = "0:00:10", .namedReason = "audio"};
    struct Case {
        const char* name;
        std::vector<RowFields> before;
        std::vector<RowFields> after;
        std::vector<std::string> added;
        std::vector<std::string> released;
    };
    RowFields backupLater = backup;
    backupLater.timeHeld = "0:05:00";
    backupLater.extras = "Timeout will fire in 59 secs";
    RowFields backupOtherReason = backup;
    backupOtherReason.namedReason = "Verifying";
    const std::vector<Case> cases{
        {"nothing changed", {backup, player}, {backup, player}, {}, {}},
        {"held longer, the same assertion", {backup}, {backupLater}, {}, {}},
        {"one taken", {backup}, {backup, player}, {"coreaudiod"}, {}},
        {"one let go", {backup, player}, {player}, {}, {"backupd"}},
        {"a second, identical one", {backup}, {backup, backup}, {"backupd"}, {}},
        {"a new reason is a new assertion", {backup}, {backupOtherReason}, {"backupd"}, {"backupd"}},
        {"from nothing", {}, {player}, {"coreaudiod"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AssertionsSnapshot before = makeSnapshot(c.before);
        const AssertionsSnapshot after = makeSnapshot(c.after);
        const watchchanges::Changes changes = watchchanges::between(before, after);
        EXPECT_EQ(namesOf(changes.added), c.added);
        EXPECT_EQ(namesOf(changes.released), c.released);
    }
}

TEST(WatchChanges, LinesSayWhoBlocksWhatAndWhy) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    const AssertionsSnapshot reading = makeSnapshot({
        {.blocks = kAllSleep, .pid = 501, .processName = "backupd", .namedReason = "Backing up \u201cDocuments\u201d"},
        {.pid = 97, .processName = "powerd"},
        {.blocks = kIdle, .pid = 312, .processName = "coreaudiod", .namedReason = ""},
    });
    const Timestamp at = thursdayMorning();  // 10:02:46 UTC
    EXPECT_EQ(watchchanges::addedLine(reading.assertions[0], testWords(), at),
              "10:02:46  + backupd is now blocking idle system sleep, all system sleep and display sleep: "
              "\u201cBacking up \u201cDocuments\u201d\u201d");
    EXPECT_EQ(watchchanges::addedLine(reading.assertions[1], testWords(), at),
              "10:02:46  + powerd now holds an assertion that blocks no sleep");
    // No reason given: no colon and no empty quotes.
    EXPECT_EQ(watchchanges::addedLine(reading.assertions[2], testWords(), at),
              "10:02:46  + coreaudiod is now blocking idle system sleep");
    EXPECT_EQ(watchchanges::releasedLine(reading.assertions[0], testWords(), at),
              "10:02:46  \u2212 backupd released its assertion");
}

}  // namespace
}  // namespace lullwick
