#pragma once

#include <string_view>

// The entries `lullwick-report record` writes to the system's log (the systemd journal on
// Linux), defined once for what writes them and what reads them back: each kind of entry
// by its MESSAGE_ID, and the fields entries carry. `journalctl MESSAGE_ID=…` finds a kind;
// `journalctl -o json` shows the fields. A field the source did not say is left out,
// never written empty; numbers are decimal; times are microseconds (since the epoch for
// a point in time).
namespace lullwick::recordformat {

// ---- Kinds of entry (MESSAGE_ID)

// What was held when recording began (or began again): one entry with CAUSE, SNAPSHOT,
// HELD_COUNT and UNSEEN, then one `kHeld` entry for each lock it lists.
inline constexpr std::string_view kSnapshot = "d33f025794404466aa70d1ee27499a7b";
// One lock of a snapshot: the lock fields and SNAPSHOT.
inline constexpr std::string_view kHeld = "7ccf38a79add468f9d167eb2c0732392";
// A lock taken, and a lock let go: the lock fields.
inline constexpr std::string_view kTaken = "2d3f6086f2fc4b8b95da2d6c7050103a";
inline constexpr std::string_view kReleased = "227877daa9c8400fa5a9125a47dd4d26";
// Just before the system sleeps (after a snapshot with CAUSE=sleep): SNAPSHOT, the
// kernel's suspend counters (SUSPEND_STATS_*) and the wakeup sources' counts (WAKEUP_COUNT).
inline constexpr std::string_view kSleep = "2a7354e8db5a42f28b3cd06de6d67a44";
// After the system woke: how long it slept (SLEPT_USEC, SUSPENDED_USEC, HW_SLEEP_USEC),
// SUSPEND_RESULT, and what likely woke it (WOKEN_BY, WAKEUP_IRQ, WAKEUP_IRQ_NAME).
inline constexpr std::string_view kWake = "73661e4ad13d4723988095b6c80335cf";
// Changes that were not written one by one (a flood, or a log that refused entries):
// CAUSE, NOT_WRITTEN_TAKEN, NOT_WRITTEN_RELEASED, NOT_WRITTEN_OTHER, FROM_USEC,
// UNTIL_USEC. A snapshot with CAUSE=gap follows it.
inline constexpr std::string_view kNotWritten = "8b68c96c7a36416faf8a26bbce13af36";
// Recording ended (the service stopped): what was held is not followed from here on.
inline constexpr std::string_view kStopped = "8bdda43e04fa4e0094e42ec8912a7fe1";

// ---- Fields of a lock (kHeld, kTaken, kReleased)

inline constexpr std::string_view kSource = "LULLWICK_SOURCE";     // a source key below
inline constexpr std::string_view kHolder = "LULLWICK_HOLDER";     // the name Lullwick shows
inline constexpr std::string_view kWho = "LULLWICK_WHO";           // the source's who / app id
inline constexpr std::string_view kWhy = "LULLWICK_WHY";           // the holder's reason
inline constexpr std::string_view kWhat = "LULLWICK_WHAT";         // what it holds, as the source says
inline constexpr std::string_view kMode = "LULLWICK_MODE";         // logind: block, delay, block-weak
inline constexpr std::string_view kBlocks = "LULLWICK_BLOCKS";     // kind keys joined by ","; empty: none
inline constexpr std::string_view kHelper = "LULLWICK_EXPECTED_HELPER";  // "1": a desktop helper
inline constexpr std::string_view kUid = "LULLWICK_UID";
inline constexpr std::string_view kPid = "LULLWICK_PID";
inline constexpr std::string_view kProcess = "LULLWICK_PROCESS";   // /proc/PID/comm
inline constexpr std::string_view kAppId = "LULLWICK_APP_ID";      // the desktop entry's id
inline constexpr std::string_view kApp = "LULLWICK_APP";           // its display name
inline constexpr std::string_view kTitle = "LULLWICK_TITLE";       // what the Summary calls it
// When the recorder first saw it held (the snapshot that began recording: at least since).
inline constexpr std::string_view kSeenSince = "LULLWICK_SEEN_SINCE_USEC";

// The source keys.
inline constexpr std::string_view kSourceLogind = "logind";
inline constexpr std::string_view kSourceGnome = "gnome-session";
inline constexpr std::string_view kSourceKde = "kde-powerdevil";

// ---- Fields of the other entries

inline constexpr std::string_view kSnapshotId = "LULLWICK_SNAPSHOT";  // 32 hex digits
inline constexpr std::string_view kCause = "LULLWICK_CAUSE";          // a cause below
inline constexpr std::string_view kHeldCount = "LULLWICK_HELD_COUNT";
inline constexpr std::string_view kHeldNotListed = "LULLWICK_HELD_NOT_LISTED";  // held, but no kHeld entry
// A source that could not be read, said in words, one field each.
inline constexpr std::string_view kUnseen = "LULLWICK_UNSEEN";

// Snapshot causes: recording began; the system is about to sleep; changes were not
// written one by one (after kNotWritten); what could be read changed (a source came or
// went, or stopped answering).
inline constexpr std::string_view kCauseStart = "start";
inline constexpr std::string_view kCauseSleep = "sleep";
inline constexpr std::string_view kCauseGap = "gap";
inline constexpr std::string_view kCauseSeen = "seen";
// kNotWritten causes: more changes than the recorder writes in a minute; the log
// refused entries.
inline constexpr std::string_view kCauseFlood = "flood";
inline constexpr std::string_view kCauseRefused = "refused";

inline constexpr std::string_view kNotWrittenTaken = "LULLWICK_NOT_WRITTEN_TAKEN";
inline constexpr std::string_view kNotWrittenReleased = "LULLWICK_NOT_WRITTEN_RELEASED";
inline constexpr std::string_view kNotWrittenOther = "LULLWICK_NOT_WRITTEN_OTHER";  // snapshots, sleeps, wakes
inline constexpr std::string_view kFrom = "LULLWICK_FROM_USEC";
inline constexpr std::string_view kUntil = "LULLWICK_UNTIL_USEC";

// Sleep: each counter of the kernel's suspend_stats as "LULLWICK_SUSPEND_STATS_" and its
// file name in capitals (SUCCESS, FAIL, LAST_HW_SLEEP, …), and one WAKEUP_COUNT field for
// each wakeup source that has woken the system: "COUNT NAME".
inline constexpr std::string_view kSuspendStatsPrefix = "LULLWICK_SUSPEND_STATS_";
inline constexpr std::string_view kWakeupCount = "LULLWICK_WAKEUP_COUNT";

// Wake: the time from the sleep entry to waking; how much of it the system was suspended
// (the clocks that stop in suspend tell); how long the hardware really slept, where the
// kernel says; whether the kernel counted the suspend as done.
inline constexpr std::string_view kSlept = "LULLWICK_SLEPT_USEC";
inline constexpr std::string_view kSuspended = "LULLWICK_SUSPENDED_USEC";
inline constexpr std::string_view kHardwareSlept = "LULLWICK_HW_SLEEP_USEC";
inline constexpr std::string_view kSuspendResult = "LULLWICK_SUSPEND_RESULT";  // a result below
inline constexpr std::string_view kResultDone = "done";
inline constexpr std::string_view kResultFailed = "failed";
inline constexpr std::string_view kResultNone = "none";        // the kernel counted no suspend
inline constexpr std::string_view kResultUnknown = "unknown";  // no counters to tell
// A failed suspend: the kernel's last_failed_step, last_failed_dev and last_failed_errno.
inline constexpr std::string_view kFailedStep = "LULLWICK_FAILED_STEP";
inline constexpr std::string_view kFailedDevice = "LULLWICK_FAILED_DEVICE";
inline constexpr std::string_view kFailedErrno = "LULLWICK_FAILED_ERRNO";
// A wakeup source whose count grew across the sleep, one field each: "GROWTH NAME".
inline constexpr std::string_view kWokenBy = "LULLWICK_WOKEN_BY";
// The interrupt the kernel says woke it, and its name from the interrupt table.
inline constexpr std::string_view kWakeupIrq = "LULLWICK_WAKEUP_IRQ";
inline constexpr std::string_view kWakeupIrqName = "LULLWICK_WAKEUP_IRQ_NAME";

}  // namespace lullwick::recordformat
