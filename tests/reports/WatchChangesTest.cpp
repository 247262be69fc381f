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

// A source that could not be read keeps its rows as last read, through as many readings
// as miss it: none is taken for let go, and one let go once it answers again is told. A
// row listed in place of that source's while it is not read (the desktop's copy of its
// list in the system's) comes and goes with it unsaid, and is told only while the source
// stays unread.
TEST(WatchChanges, RowsOfASourceNotReadAreKeptAsLastRead) {
    const RowFields lock{.blocks = kAllSleep, .pid = 812, .processName = "backup", .source = "system"};
    const RowFields player{.blocks = kIdle, .pid = std::nullopt, .processName = "Videos", .source = "desktop"};
    const RowFields editor{.blocks = kIdle, .pid = std::nullopt, .processName = "Editor", .source = "desktop"};
    const RowFields copy{.blocks = kAllSleep, .pid = 900, .processName = "desktop-copy", .source = "system",
                         .standsFor = "desktop"};
    RowFields otherCopy = copy;
    otherCopy.namedReason = "another";
    const auto reading = [](std::vector<RowFields> rows, std::vector<std::string> unread = {}) {
        AssertionsSnapshot snapshot = makeSnapshot(rows);
        snapshot.unreadSources = std::move(unread);
        return snapshot;
    };
    struct Step {
        AssertionsSnapshot reading;
        std::vector<std::string> added;
        std::vector<std::string> released;
    };
    std::vector<Step> steps;
    steps.push_back({reading({lock, copy}, {"desktop"}), {}, {}});  // the desktop's list did not come
    steps.push_back({reading({otherCopy}, {"desktop"}), {"desktop-copy"}, {"backup", "desktop-copy"}});
    steps.push_back({reading({editor}), {"Editor"}, {"Videos"}});  // answered again
    steps.push_back({reading({lock, copy}, {"desktop"}), {"backup"}, {}});

    AssertionsSnapshot shown = reading({lock, player});
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        AssertionsSnapshot compared = watchchanges::withUnreadKept(shown, steps[i].reading);
        const watchchanges::Changes changes = watchchanges::between(shown, compared);
        EXPECT_EQ(namesOf(changes.added), steps[i].added);
        EXPECT_EQ(namesOf(changes.released), steps[i].released);
        shown = std::move(compared);
    }
}

TEST(WatchChanges, ReadingsThatMissASourceAreReadAgainSoonThenLessOften) {
    using std::chrono::milliseconds;
    const std::vector<milliseconds> delays{milliseconds(1000), milliseconds(2000), milliseconds(4000),
                                           milliseconds(8000), milliseconds(15000), milliseconds(15000)};
    for (int missed = 1; missed <= 6; ++missed) {
        EXPECT_EQ(watchchanges::rereadDelay(missed), delays[missed - 1]) << missed;
    }
    EXPECT_EQ(watchchanges::rereadDelay(1000), milliseconds(15000));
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
