/*
 * Hands hand-built journal entries to eventOf and checks which history event, if any, comes out
 * and what its detail and holder say. The builders at the top make three sorts of entry: a line by
 * logind, a line by the kernel, and an entry known by its message id; the tests then add the
 * fields a case needs. The later tests work on whole readings instead: they write small sys and
 * proc trees into a temporary folder for addKernelCauses and currentBoot, and point the journal
 * source at a file that does not exist. Each test builds its own input, so their order does not
 * matter.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../support/TempDir.h"
#include "linux/JournalHistory.h"
#include "model/RecordFormat.h"

namespace lullwick::linuxhistory {
namespace {

using K = HistoryEventKind;

// Sets no message id, so only the sender and the text are left to tell the event. The last row of
// the table below changes nothing but the identifier, and the event must vanish.
JournalFields logind(std::string message) {
    JournalFields f;
    f.identifier = "systemd-logind";
    f.transport = "journal";
    f.message = std::move(message);
    return f;
}

JournalFields kernel(std::string message) {
    JournalFields f;
    f.identifier = "kernel";
    f.transport = "kernel";
    f.message = std::move(message);
    return f;
}

// Leaves identifier and transport unset, so a row built with this passes only if the id and the
// fields added later are enough.
JournalFields withId(std::string_view id, std::string message = {}) {
    JournalFields f;
    f.messageId = std::string(id);
    f.message = std::move(message);
    return f;
}

// Without a kind the entry must give no event at all, and the detail is then not compared.
struct Case {
    const char* name;
    JournalFields fields;
    std::optional<K> kind;
    std::string detail;
};

// Which entries mean what: by their MESSAGE_ID where they have one, by logind's and the
// kernel's own lines where they have none.
TEST(JournalHistory, EntriesMeanWhatTheirIdsAndLinesSay) {
    // This shares its id with an ordinary wake; priority and errno are added because those mark
    // the failure. The expected detail is the cause alone, "Device or resource busy", not the
    // whole sentence.
    JournalFields failedSleep = withId(kSleepStop, "Failed to put system to sleep. System resumed again: Device or resource busy");
    failedSleep.priority = "3";
    failedSleep.errnoValue = "16";
    JournalFields sleep = withId(kSleepStart, "Entering sleep state 'suspend'...");
    sleep.sleep = "suspend";
    JournalFields shutdown = withId(kShutdown, "System is rebooting.");
    shutdown.shutdown = "reboot";
    // Both scheduled entries carry the same id, so the action field has to separate an ask to
    // sleep from an ask to reboot.
    JournalFields scheduledSuspend = withId(kScheduled, "The system will suspend now!");
    scheduledSuspend.action = "suspend";
    JournalFields scheduledReboot = withId(kScheduled, "The system will reboot now!");
    scheduledReboot.action = "reboot";
    JournalFields timeout = withId(kUnitFailed, "backup.service: Failed with result 'timeout'.");
    timeout.unit = "backup.service";
    timeout.unitResult = "timeout";
    // Only the result field changes; the message copied along still says 'timeout'. As no event is
    // expected, the field must decide and not the text.
    JournalFields exitCode = timeout;
    exitCode.unitResult = "exit-code";
    JournalFields stopping = withId(kUnitStopping, "Stopping cups.service - CUPS Scheduler...");
    stopping.unit = "cups.service";

    // Several details are reworded on the way: "reboot" becomes "restart" and a refused "suspend"
    // becomes "Suspend". The kernel's summary loses its leading "PM: ", while a line that begins
    // with a device name is kept whole, since the device is the useful part.
    const std::vector<Case> cases = {
        {"sleep", sleep, K::sleepStarted, "suspend"},
        {"wake", withId(kSleepStop, "System returned from sleep state."), K::wokeUp, ""},
        {"a failed sleep has the same id, an errno and error priority", failedSleep, K::sleepFailed,
         "Device or resource busy"},
        {"shutdown", shutdown, K::shutdownStarted, "restart"},
        {"an ask to suspend", scheduledSuspend, K::sleepRequested, "Suspend"},
        {"an ask to reboot is no ask to sleep", scheduledReboot, std::nullopt, ""},
        {"lid closed", withId(kLidClosed, "Lid closed."), K::lidClosed, ""},
        {"suspend key", withId(kSuspendKey, "Suspend key pressed."), K::sleepKey, "suspend key"},
        {"a stop timed out", timeout, K::unitStopTimedOut, "backup.service"},
        {"a unit failing otherwise is no stop that hung", exitCode, std::nullopt, ""},
        {"stopping", stopping, K::unitStopping, "cups.service"},
        {"refusal", logind("Refusing suspend operation, sleep is inhibited by UID 1000/alice, PID 4242/vlc."),
         K::sleepRefused, "Suspend"},
        {"delay lock", logind("Delay lock is active (UID 0/root, PID 812/unattended-upgr) but inhibitor timeout is reached."),
         K::delayLockTimeout, ""},
        {"other logind lines", logind("New session 3 of user alice."), std::nullopt, ""},
        {"the kernel's device that failed",
         kernel("xhci_hcd 0000:00:14.0: PM: failed to suspend async: error -16"), K::sleepFailed,
         "xhci_hcd 0000:00:14.0: PM: failed to suspend async: error -16"},
        {"the kernel's summary", kernel("PM: Some devices failed to suspend, or early wake event detected"),
         K::sleepFailed, "Some devices failed to suspend, or early wake event detected"},
        {"a boot", kernel("Linux version 6.1.0-28-amd64 (debian-kernel@lists.debian.org)"), K::bootStarted, ""},
        {"the kernel's suspend entry is not the sleep itself", kernel("PM: suspend entry (deep)"), std::nullopt, ""},
        {"a program quoting logind is not logind",
         [] {
             JournalFields f = logind("Refusing suspend operation, sleep is inhibited by UID 1/x, PID 2/y.");
             f.identifier = "myscript";
             return f;
         }(),
         std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<HistoryEvent> e = eventOf(c.fields);
        // Has to be an assert: past this line both sides are present or both are empty, so one
        // check of e covers the reads of e and c.kind below.
        ASSERT_EQ(e.has_value(), c.kind.has_value());
        if (!e) continue;
        EXPECT_EQ(e->kind, *c.kind);
        EXPECT_EQ(e->detail, c.detail);
    }
}

// Everything about the holder comes out of the sentence itself: "UID 1000/alice" gives a number
// and a name, and so does "PID 4242/vlc".
TEST(JournalHistory, ARefusalNamesItsHolder) {
    const auto named = eventOf(logind("Refusing suspend operation, sleep is inhibited by UID 1000/alice, PID 4242/vlc."));
    ASSERT_TRUE(named);
    EXPECT_EQ(named->holder.uid, 1000u);
    EXPECT_EQ(named->holder.user, "alice");
    EXPECT_EQ(named->holder.pid, 4242);
    EXPECT_EQ(named->holder.process, "vlc");
    EXPECT_EQ(named->holder.what, "sleep");
    // logind writes n/a where it could not name the user or the process.
    const auto unnamed = eventOf(logind("Refusing hibernate operation, sleep is inhibited by UID 1001/n/a, PID 77/n/a."));
    ASSERT_TRUE(unnamed);
    // "n/a" contains a slash of its own, so "1001/n/a" must be split at the first one. The missing
    // name becomes empty, while the number beside it is still kept.
    EXPECT_EQ(unnamed->holder.user, "");
    EXPECT_EQ(unnamed->holder.process, "");
    EXPECT_EQ(unnamed->holder.pid, 77);
    EXPECT_EQ(unnamed->detail, "Hibernate");
}

TEST(JournalHistory, TheRecordsLocksCarryTheirHolderAndWhetherTheyHoldSleep) {
    JournalFields taken = withId(recordformat::kTaken, "borg took a lock");
    taken.recordHolder = "borg";
    taken.recordPid = "48213";
    taken.recordWhy = "Backing up";
    taken.recordBlocks = "idleSystem,system";
    taken.recordSource = "logind";
    const auto e = eventOf(taken);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind, K::lockTaken);
    EXPECT_EQ(e->holder.process, "borg");
    EXPECT_EQ(e->holder.pid, 48213);
    EXPECT_TRUE(e->blocksSleep);
    JournalFields released = taken;
    // Only the message id differs from the taking, so the equal lockId below is what lets a
    // release be paired with its lock.
    released.messageId = std::string(recordformat::kReleased);
    EXPECT_EQ(eventOf(released)->lockId, e->lockId);
    // The list of what is blocked stays the same; the helper flag alone must stop the lock from
    // counting as one that holds sleep.
    JournalFields helper = taken;
    helper.recordHelper = "1";
    EXPECT_FALSE(eventOf(helper)->blocksSleep);
    JournalFields display = taken;
    display.recordBlocks = "display";
    EXPECT_FALSE(eventOf(display)->blocksSleep);
}

TEST(JournalHistory, TheKernelNamesTheLatestWakeAndFailureOfTheCurrentBoot) {
    testing::TempDir root;
    root.write("sys/power/pm_wakeup_irq", "9\n");
    root.write("sys/power/suspend_stats/last_failed_dev", "0000:00:14.0\n");
    // The number in pm_wakeup_irq is looked up in this table: 9 leads to the row "9:", whose last
    // word, acpi, names the source.
    root.write("proc/interrupts", "           CPU0       CPU1\n  1:          0       1021  IR-IO-APIC    1-edge      i8042\n"
                                  "  9:         14          0  IR-IO-APIC    9-fasteoi   acpi\n");
    HistoryReading reading;
    auto event = [](K kind, const char* boot, std::string detail = {}) {
        HistoryEvent e;
        e.kind = kind;
        e.boot = boot;
        e.detail = std::move(detail);
        return e;
    };
    // Two wakes of b2 show that only the later one gets the cause, as the kernel remembers just
    // the latest. The wakes of b1 and b3 on either side must stay untouched, even though b3 comes
    // last in the list.
    reading.events = {event(K::wokeUp, "b1"), event(K::wokeUp, "b2"), event(K::wokeUp, "b2"),
                      event(K::sleepFailed, "b2", "busy"), event(K::wokeUp, "b3")};
    addKernelCauses(reading, "b2", {root / "sys", root / "proc"});
    EXPECT_EQ(reading.events[0].detail, "");
    EXPECT_EQ(reading.events[1].detail, "");
    EXPECT_EQ(reading.events[2].detail, "IRQ 9 (acpi)");
    // The device is added after the detail the event already had, which must not be lost.
    EXPECT_EQ(reading.events[3].detail, "busy; the kernel last named 0000:00:14.0");
    EXPECT_EQ(reading.events[4].detail, "");
}

// The kernel writes its boot id with dashes, the journal without: kept with them, no
// entry of the boot would ever be found to lend the kernel's causes to.
TEST(JournalHistory, TheCurrentBootIsTheKernelsIdAsTheJournalWritesIt) {
    testing::TempDir root;
    // The line break at the end has to go as well as the four dashes, leaving 32 characters.
    root.write("proc/sys/kernel/random/boot_id", "8d0f6c2e-55a1-4b7e-9c3d-0e1f2a3b4c5d\n");
    EXPECT_EQ(currentBoot({root / "sys", root / "proc"}), "8d0f6c2e55a14b7e9c3d0e1f2a3b4c5d");
}

// The failure arrives as a result that is not ok, carrying a message. Only the opening words are
// compared, and they use the typographic apostrophe.
TEST(JournalHistory, AJournalThatCannotBeOpenedSaysWhy) {
    testing::TempDir dir;
    HistoryQuery query;
    query.file = dir / "missing.journal";
    const auto read = JournalHistorySource().read(query);
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.error().message.find("Couldn’t open the journal"), std::string::npos) << read.error().message;
}

}  // namespace
}  // namespace lullwick::linuxhistory
