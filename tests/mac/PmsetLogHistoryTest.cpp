#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mac/PmsetLogHistory.h"

namespace lullwick {
namespace {

using K = HistoryEventKind;

const Timestamp kNow{std::chrono::seconds(1797501766)};  // 2026-12-17 10:02:46 UTC

HistoryReading parse(const std::string& log) {
    HistoryQuery query;
    query.now = kNow;
    return PmsetLogHistorySource::parse(log, query);
}

std::vector<K> kinds(const HistoryReading& reading) {
    std::vector<K> out;
    for (const HistoryEvent& e : reading.events) out.push_back(e.kind);
    return out;
}

// The type column as pmset pads it, or a long type followed by the tab alone, or a copy
// that lost its tabs: each reads as the same line.
TEST(PmsetLogHistory, ReadsTheTypeColumnInEachShape) {
    const std::vector<std::string> shapes = {
        "2026-12-17 06:52:08 +0100 Wake                \tWake from Deep Idle [CDNVA] : due to EC.LidOpen/Lid Open Using BATT (Charge:81%)           ",
        "2026-12-17 06:52:08 +0100 Wake                    Wake from Deep Idle [CDNVA] : due to EC.LidOpen/Lid Open Using BATT (Charge:81%)",
    };
    for (const std::string& line : shapes) {
        SCOPED_TRACE(line);
        const HistoryReading reading = parse(line + "\n");
        ASSERT_EQ(kinds(reading), std::vector<K>{K::wokeUp});
        EXPECT_EQ(reading.events[0].detail, "EC.LidOpen/Lid Open");
        EXPECT_EQ(reading.events[0].at, Timestamp(std::chrono::seconds(1797486728)));  // 05:52:08 UTC
    }
    EXPECT_TRUE(parse("2026-12-17 06:52:08 +0100 com.apple.sleepservices.sessionStarted\tSleepService: window begins\n")
                    .events.empty());
}

TEST(PmsetLogHistory, ReadsSleepsWakesAndTheirReasons) {
    const HistoryReading reading = parse(
        "Time stamp                Domain              \tMessage\n"
        "2026-12-16 22:58:11 +0000 Sleep               \tEntering Sleep state due to 'Clamshell Sleep':TCPKeepAlive=active Using Batt (Charge:92%) 184 secs    \n"
        "2026-12-16 23:01:15 +0000 DarkWake            \tDarkWake from Deep Idle [CDNP] : due to SMC.OutboxNotEmpty smc.70070000 wifibt/ Using BATT (Charge:92%) 7 secs    \n"
        "2026-12-17 00:30:53 +0000 DarkWake            \tDarkWake from Deep Idle [CDN] : due to RTC/Maintenance 45 secs\n"
        "2026-12-17 06:52:08 +0000 Wake                \tDarkWake to FullWake from Deep Idle [CDNVA] : due to HID Activity Using AC (Charge:100%)\n"
        "Sleep/Wakes since boot:41   Dark Wake Count in this sleep cycle:3\n"
        "2026-12-17 07:00:00 +0000 Start               \tpowerd process is started\n");
    ASSERT_EQ(kinds(reading),
              (std::vector<K>{K::lidClosed, K::sleepStarted, K::darkWake, K::darkWake, K::wokeUp, K::bootStarted}));
    EXPECT_EQ(reading.events[1].detail, "Clamshell Sleep");
    EXPECT_EQ(reading.events[2].detail, "SMC.OutboxNotEmpty smc.70070000 wifibt");
    EXPECT_EQ(reading.events[3].detail, "RTC/Maintenance");
    EXPECT_EQ(reading.events[4].detail, "HID Activity");
}

TEST(PmsetLogHistory, PairsAssertionsAndDatesOneCreatedBeforeTheLogByItsAge) {
    const HistoryReading reading = parse(
        "2026-12-17 01:00:00 +0000 Assertions          \tPID 1134(backupd) Created BackgroundTask \"com.apple.backupd.session\" 00:00:00  id:0x0x10000a3e1 [System: BGTask]\n"
        "2026-12-17 01:46:38 +0000 Assertions          \tPID 1134(backupd) Released BackgroundTask \"com.apple.backupd.session\" 00:46:38  id:0x0x10000a3e1 [System: kCPU]\n"
        "2026-12-17 02:00:00 +0000 Assertions          \tPID 77(caffeinate) TimedOut PreventUserIdleSystemSleep \"caffeinate command-line tool\" 01:00:00  id:0x0x1\n"
        "2026-12-17 03:00:00 +0000 Assertions          \tPID 35723(Google Chrome) ClientDied NoDisplaySleepAssertion \"Video Wake Lock\" 00:10:00  id:0x0x2\n"
        "2026-12-17 03:00:00 +0000 Assertions          \tPID 344(powerd) Created PreventUserIdleSystemSleep \"Powerd - Prevent sleep while display is on\" 00:00:00  id:0x0x3\n");
    ASSERT_EQ(kinds(reading), (std::vector<K>{K::lockTaken, K::lockTaken, K::lockReleased, K::lockReleased,
                                              K::lockTaken, K::lockReleased, K::lockTaken}));
    EXPECT_EQ(reading.events[1].at, Timestamp(std::chrono::seconds(1797469200)));  // 01:00, an hour before 02:00
    EXPECT_EQ(reading.events[1].holder.process, "caffeinate");
    EXPECT_EQ(reading.events[1].holder.what, "PreventUserIdleSystemSleep");
    EXPECT_EQ(reading.events[1].lockId, reading.events[3].lockId);
    EXPECT_EQ(reading.events[0].holder.pid, 1134);
    EXPECT_EQ(reading.events[0].holder.why, "com.apple.backupd.session");
    EXPECT_TRUE(reading.events[0].blocksSleep);
    // powerd's own lock is held exactly while the display is on: it holds nobody's sleep off.
    EXPECT_FALSE(reading.events.back().blocksSleep);
}

// Told to sleep while something held PreventSystemSleep, the Mac goes dark instead: the
// Summary lines of that second name who.
TEST(PmsetLogHistory, ADarkEntryIsARefusalByTheHolderOfSystemSleep) {
    const HistoryReading reading = parse(
        "2026-12-16 23:57:27 +0900 Sleep               \tEntering DarkWake state due to 'Software Sleep pid=406':TCPKeepAlive=active Using AC (Charge:0%)\n"
        "2026-12-16 23:57:27 +0900 Assertions          \tPID 395(bluetoothd) Summary PreventUserIdleSystemSleep \"com.apple.BTStack\" 00:00:06  id:0x0x100008e86\n"
        "2026-12-16 23:57:27 +0900 Assertions          \tPID 57889(caffeinate) Summary PreventSystemSleep \"caffeinate command-line tool\" 01:08:36  id:0x0x70000862f\n"
        "2026-12-16 23:58:00 +0900 Wake                \tDarkWake to FullWake from Deep Idle [CDNVA] : due to HID Activity\n");
    ASSERT_EQ(kinds(reading), (std::vector<K>{K::sleepRequested, K::sleepRefused, K::wokeUp}));
    EXPECT_EQ(reading.events[0].detail, "Software Sleep pid=406");
    EXPECT_EQ(reading.events[1].holder.process, "caffeinate");
    EXPECT_EQ(reading.events[1].holder.pid, 57889);
}

TEST(PmsetLogHistory, TheDefaultSpanIsTheLastDayAndTheFileBoundsTheRecord) {
    const HistoryReading reading = parse(
        "2026-12-16 22:58:11 +0000 Sleep               \tEntering Sleep state due to 'Idle Sleep' 3 secs\n"
        "2026-12-17 06:00:00 +0000 Wake                \tWake from Deep Idle [CDNVA] : due to UserActivity\n"
        "not a line of the log\n");
    EXPECT_TRUE(reading.defaultSpan);
    EXPECT_EQ(reading.to, kNow);
    EXPECT_EQ(reading.from, kNow - std::chrono::hours(24));
    ASSERT_EQ(reading.hosts.size(), 1u);
    EXPECT_EQ(reading.hosts[0].firstEntry, Timestamp(std::chrono::seconds(1797461891)));
    EXPECT_EQ(reading.hosts[0].lastEntry, Timestamp(std::chrono::seconds(1797487200)));
}

}  // namespace
}  // namespace lullwick
