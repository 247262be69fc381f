// What the recorder makes of the kernel's files before sleep and after waking: the
// kernel's own folders stand in a test folder, as on machines with and without each file.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "linux/SleepFacts.h"
#include "model/RecordFormat.h"
#include "support/TempDir.h"

namespace lullwick {
namespace {

using namespace std::chrono_literals;
namespace format = recordformat;
using linuxrecord::Entry;
using linuxrecord::SleepState;
using linuxrecord::WakeupSource;

// An entry can hold the same key several times, one for each wakeup source. This gathers the
// values in entry order and gives an empty vector when the key is absent.
std::vector<std::string> all(const Entry& entry, std::string_view name) {
    std::vector<std::string> values;
    for (const auto& [key, value] : entry.fields) {
        if (key == name) values.push_back(value);
    }
    return values;
}

// Reads a small sys and proc tree made for the test, then makes the same call on folders that
// don't exist, which must give empty results and no failure.
TEST(SleepFacts, ReadsTheCountersTheWakeupSourcesAndTheWakingInterrupt) {
    testing::TempDir dir;
    dir.write("sys/power/suspend_stats/success", "12\n");
    dir.write("sys/power/suspend_stats/last_failed_dev", "\n");  // says nothing: left out
    dir.write("sys/class/wakeup/wakeup0/name", "PNP0C0D:00\n");
    dir.write("sys/class/wakeup/wakeup0/wakeup_count", "3\n");
    dir.write("sys/class/wakeup/wakeup1/name", "alarmtimer.0.auto\n");  // no count: left out
    dir.write("sys/power/pm_wakeup_irq", "9\n");
    // The waking interrupt is 9, and the row for 1 also holds a 9 as its CPU1 count, so the row
    // has to be found by the label before the colon. The two counts, one for each CPU, are dropped
    // and the runs of spaces closed up, which gives "IO-APIC 9-fasteoi acpi".
    dir.write("proc/interrupts", "           CPU0       CPU1\n"
                                 "  1:          0          9   IO-APIC   1-edge      i8042\n"
                                 "  9:          0         12   IO-APIC   9-fasteoi   acpi\n"
                                 "NMI:          0          0   Non-maskable interrupts\n");
    const SleepState state = linuxrecord::readSleepState({dir / "sys", dir / "proc"});
    EXPECT_EQ(state.suspendStats, (std::vector<std::pair<std::string, std::string>>{{"success", "12"}}));
    EXPECT_EQ(state.wakeupSources, (std::map<std::string, WakeupSource>{{"wakeup0", {"PNP0C0D:00", 3}}}));
    EXPECT_EQ(state.wakeupIrq, "9");
    EXPECT_EQ(state.wakeupIrqName, "IO-APIC 9-fasteoi acpi");
    // The test folder holds no file for the clock, so its value can't be known here, just that it
    // was filled in.
    EXPECT_GT(state.boottime.count(), 0);

    // A machine without any of it: nothing read, nothing made up.
    const SleepState none = linuxrecord::readSleepState({dir / "missing", dir / "missing"});
    EXPECT_TRUE(none.suspendStats.empty());
    EXPECT_TRUE(none.wakeupSources.empty());
    EXPECT_FALSE(none.wakeupIrq);
}

// A counter's name is put in upper case behind LULLWICK_SUSPEND_STATS_, so last_hw_sleep ends up
// as LULLWICK_SUSPEND_STATS_LAST_HW_SLEEP. A counter at 0 is still written.
TEST(SleepFacts, TheSleepEntryNamesEachCounterAndTheSourcesThatHaveWoken) {
    SleepState before;
    before.suspendStats = {{"fail", "0"}, {"last_hw_sleep", "0"}, {"success", "12"}};
    before.wakeupSources = {{"wakeup0", {"PNP0C0D:00", 3}}, {"wakeup1", {"XHC0", 0}}};
    const Entry entry = linuxrecord::sleepEntry(before);
    EXPECT_EQ(entry.messageId, format::kSleep);
    EXPECT_EQ(entry.field("LULLWICK_SUSPEND_STATS_SUCCESS"), "12");
    EXPECT_EQ(entry.field("LULLWICK_SUSPEND_STATS_LAST_HW_SLEEP"), "0");
    // The count comes first, then the name. XHC0 has a count of 0 and gets no field, unlike a
    // suspend counter at 0.
    EXPECT_EQ(all(entry, format::kWakeupCount), std::vector<std::string>{"3 PNP0C0D:00"});
}

// Two readings of the suspend counters and the fields expected from them. A nullopt means that the
// entry must not have the field at all, which is not the same as an empty value.
struct WakeCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> before;
    std::vector<std::pair<std::string, std::string>> after;
    std::string result;
    std::optional<std::string> hardware;
    std::optional<std::string> failedStep;
};

// By name, so that a case's test name does not hold its bytes (and stays the same from build to build).
void PrintTo(const WakeCase& c, std::ostream* os) { *os << c.name; }

class WakeEntryTest : public ::testing::TestWithParam<WakeCase> {};

// Fills in the suspend counters and leaves clocks and wakeup sources at their defaults, so these
// three fields are tested on the counters alone.
TEST_P(WakeEntryTest, SaysWhetherTheKernelSuspendedAndHowLongTheHardwareSlept) {
    const WakeCase& c = GetParam();
    SleepState before;
    before.suspendStats = c.before;
    SleepState after;
    after.suspendStats = c.after;
    const Entry entry = linuxrecord::wakeEntry(before, after);
    EXPECT_EQ(entry.field(format::kSuspendResult), c.result);
    EXPECT_EQ(entry.field(format::kHardwareSlept), c.hardware);
    EXPECT_EQ(entry.field(format::kFailedStep), c.failedStep);
}

// The counter that rose decides the result: success from 3 to 4 is done, fail from 1 to 2 is
// failed, neither is none, and no counters at all is unknown. Hardware sleep is the growth of
// total_hw_sleep, 5000100 - 100 = 5000000; where that counter is missing, a last_hw_sleep of 42
// gives 42. The case names become test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    KernelCounters, WakeEntryTest,
    ::testing::Values(
        WakeCase{"doneWithTotal",
                 {{"fail", "0"}, {"success", "3"}, {"total_hw_sleep", "100"}},
                 {{"fail", "0"}, {"success", "4"}, {"total_hw_sleep", "5000100"}},
                 "done", "5000000", std::nullopt},
        WakeCase{"doneWithLastOnly",
                 {{"fail", "0"}, {"last_hw_sleep", "0"}, {"success", "3"}},
                 {{"fail", "0"}, {"last_hw_sleep", "42"}, {"success", "4"}},
                 "done", "42", std::nullopt},
        WakeCase{"doneOnAnOlderKernel", {{"fail", "0"}, {"success", "3"}}, {{"fail", "0"}, {"success", "4"}}, "done",
                 std::nullopt, std::nullopt},
        WakeCase{"failed",
                 {{"fail", "1"}, {"success", "3"}},
                 {{"fail", "2"}, {"last_failed_step", "suspend"}, {"success", "3"}},
                 "failed", std::nullopt, "suspend"},
        WakeCase{"countedNothing", {{"fail", "0"}, {"success", "3"}}, {{"fail", "0"}, {"success", "3"}}, "none",
                 std::nullopt, std::nullopt},
        WakeCase{"noCounters", {}, {}, "unknown", std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The time asleep is what the boot clock gained, 7 h 52 min. Taking off the minute the monotonic
// clock gained leaves 7 h 51 min suspended.
TEST(SleepFacts, TheWakeEntrySaysHowLongItSleptAndWhatLikelyWokeIt) {
    SleepState before;
    before.boottime = 100s;
    before.monotonic = 90s;
    before.wakeupSources = {{"wakeup0", {"PNP0C0D:00", 3}}, {"wakeup1", {"XHC0", 5}}, {"wakeup2", {"RTC", 1}}};
    SleepState after;
    after.boottime = 100s + 7h + 52min;  // the boot clock goes on in suspend
    after.monotonic = 90s + 1min;        // the monotonic one stops
    // Sources are matched by their key, and the rise in count is what matters: wakeup0 stays at 3
    // and is left out, XHC0 goes from 5 to 7 and gives 2, RTC from 1 to 2 gives 1. wakeup3 was not
    // there before, so its whole count of 1 is taken as new.
    after.wakeupSources = {{"wakeup0", {"PNP0C0D:00", 3}}, {"wakeup1", {"XHC0", 7}}, {"wakeup2", {"RTC", 2}},
                           {"wakeup3", {"new device", 1}}};
    after.wakeupIrq = "9";
    after.wakeupIrqName = "IO-APIC 9-fasteoi acpi";
    const Entry entry = linuxrecord::wakeEntry(before, after);
    // Durations are written as whole microseconds in decimal: 7 h 52 min is 28320000000.
    EXPECT_EQ(entry.field(format::kSlept), std::to_string(std::chrono::microseconds(7h + 52min).count()));
    EXPECT_EQ(entry.field(format::kSuspended), std::to_string(std::chrono::microseconds(7h + 51min).count()));
    EXPECT_EQ(all(entry, format::kWokenBy), (std::vector<std::string>{"2 XHC0", "1 RTC", "1 new device"}));
    EXPECT_EQ(entry.field(format::kWakeupIrq), "9");
    // The sentence names the sources without their counts and doesn't mention the interrupt, which
    // has a field of its own.
    EXPECT_EQ(entry.field("MESSAGE"),
              "The system woke after 7 h 52 min (suspended for 7 h 51 min); likely woken by XHC0, RTC, new device.");
}

// This table has one CPU, so one count is dropped from each row, where the two-CPU table above
// loses two.
TEST(SleepFacts, InterruptNamesComeFromTheirLine) {
    const std::string table = "           CPU0\n"
                              " 16:          4   IR-IO-APIC   16-fasteoi   i801_smbus, idma64.0\n"
                              "NMI:          0   Non-maskable interrupts\n";
    EXPECT_EQ(linuxrecord::interruptName(table, "16"), "IR-IO-APIC 16-fasteoi i801_smbus, idma64.0");
    // The label has to match in full: 1 must not find the row for 16.
    EXPECT_EQ(linuxrecord::interruptName(table, "1"), std::nullopt);
    // Labels need not be numbers, and a row with nothing but a description gives that description.
    EXPECT_EQ(linuxrecord::interruptName(table, "NMI"), "Non-maskable interrupts");
}

}  // namespace
}  // namespace lullwick
