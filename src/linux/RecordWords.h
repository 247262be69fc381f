#pragma once

#include <string_view>

// Every text `lullwick-report record` says on Linux: the MESSAGE of its journal entries,
// its desktop notifications, what it writes to standard error, and the window's offer to
// keep a history.
namespace lullwick::recordwords {

// ---- Journal entries: a lock (after the holder's name)
inline constexpr std::string_view kNowBlocking = " is now blocking ";
inline constexpr std::string_view kNowHolding = " now holds a lock that blocks no sleep";
inline constexpr std::string_view kHoldsBlocking = " holds a lock blocking ";
inline constexpr std::string_view kHoldsNothing = " holds a lock that blocks no sleep";
inline constexpr std::string_view kReleased = " released its lock";
inline constexpr std::string_view kReasonOpen = ": “";
inline constexpr std::string_view kReasonClose = "”";
inline constexpr std::string_view kAnd = " and ";

// ---- Journal entries: the others
// A snapshot, by cause; then the number of locks and kLocksHeld.
inline constexpr std::string_view kSnapshotStart = "Lullwick is recording what holds sleep off: ";
inline constexpr std::string_view kSnapshotSleep = "Before sleep: ";
inline constexpr std::string_view kSnapshotGap = "Recording one by one again: ";
inline constexpr std::string_view kSnapshotSeen = "What Lullwick can read changed: ";
inline constexpr std::string_view kLocksHeld = " held";
inline constexpr std::string_view kOneLock = "1 lock";
inline constexpr std::string_view kLocks = " locks";  // after a number other than one
// Then the sources in words, joined by "; ".
inline constexpr std::string_view kNotReadPrefix = "; not read: ";
inline constexpr std::string_view kSleep = "The system is going to sleep.";
inline constexpr std::string_view kWokePrefix = "The system woke after ";
inline constexpr std::string_view kSuspendedPrefix = " (suspended for ";
inline constexpr std::string_view kSuspendedSuffix = ")";
inline constexpr std::string_view kSuspendFailed = "; the kernel says the suspend failed";
inline constexpr std::string_view kWokenByPrefix = "; likely woken by ";
inline constexpr std::string_view kNotWrittenFlood = "More changes than Lullwick writes in a minute: ";
inline constexpr std::string_view kNotWrittenRefused = "The journal refused Lullwick’s entries: ";
inline constexpr std::string_view kNotWrittenTail = " not written one by one; a snapshot follows.";
inline constexpr std::string_view kTakenCount = " taken, ";  // "3 taken, 2 released, 1 other entry"
inline constexpr std::string_view kReleasedCount = " released, ";
inline constexpr std::string_view kOtherCount = " other entries";
inline constexpr std::string_view kStopped = "Lullwick stopped recording; what holds sleep off is not followed from here on.";

// Durations: "7 h 52 min", "3 min 5 s", "12 s", "0.4 s".
inline constexpr std::string_view kHours = " h";
inline constexpr std::string_view kMinutes = " min";
inline constexpr std::string_view kSeconds = " s";

// ---- Its own delay lock, as logind lists it
inline constexpr std::string_view kDelayWho = "Lullwick";
inline constexpr std::string_view kDelayWhy = "Recording what is held before sleep";

// ---- Notifications
inline constexpr std::string_view kAppName = "Lullwick";
inline constexpr std::string_view kOpenAction = "Open Lullwick";
// A holder that kept the computer awake while the session was idle: its name, then the
// time, then the rest.
inline constexpr std::string_view kIdleSummaryTail = " has kept the computer awake";
inline constexpr std::string_view kIdleBodyPrefix = "The session has been idle for ";
inline constexpr std::string_view kIdleBodyMiddle = ", and this lock has held sleep off all that time";
// A lid or key that did nothing: what asked, then "didn’t", then what it would have done.
inline constexpr std::string_view kClosingTheLid = "Closing the lid";
inline constexpr std::string_view kThePowerKey = "The power key";
inline constexpr std::string_view kTheSuspendKey = "The suspend key";
inline constexpr std::string_view kTheHibernateKey = "The hibernate key";
inline constexpr std::string_view kTheRebootKey = "The reboot key";
inline constexpr std::string_view kDidNot = " didn’t ";
inline constexpr std::string_view kTheComputer = " the computer";
// With nothing known to have asked: "The computer didn’t suspend".
inline constexpr std::string_view kTheComputerDidNot = "The computer didn’t ";
inline constexpr std::string_view kVerbSuspend = "suspend";
inline constexpr std::string_view kVerbHibernate = "hibernate";
inline constexpr std::string_view kVerbPowerOff = "power off";
inline constexpr std::string_view kVerbRestart = "restart";
inline constexpr std::string_view kVerbHalt = "halt";
inline constexpr std::string_view kVerbLock = "lock";
// "Photo backup (PID 812) holds a lock on sleep: “Copying 40 GB to the NAS”."
inline constexpr std::string_view kRefusedPidOpen = " (PID ";
inline constexpr std::string_view kRefusedPidClose = ")";
inline constexpr std::string_view kRefusedHoldsOn = " holds a lock on ";
inline constexpr std::string_view kFullStop = ".";

// ---- Standard error (after "lullwick-report: ")
inline constexpr std::string_view kJournalRefused = "the journal refuses entries: ";
inline constexpr std::string_view kJournalRetrying = "; changes are counted and written once it takes them again";
inline constexpr std::string_view kJournalBack = "the journal takes entries again";
inline constexpr std::string_view kNoRefusals =
    "logind's journal lines can't be read (its journal is readable by the groups adm and systemd-journal): "
    "a lid or key that a lock stops will not be told";
inline constexpr std::string_view kNoDelayLock = "no delay lock before sleep, so sleep may not be recorded: ";
inline constexpr std::string_view kNoWindow = "can't open the window: ";

// ---- The window's offer to keep a history
inline constexpr std::string_view kHistoryTitle = "History";
inline constexpr std::string_view kHistoryOffer =
    "Lullwick can keep a history: a small background service writes who held sleep off, and each sleep and "
    "wake, to the system journal, and tells you when a lock keeps the computer awake while you are away.";
inline constexpr std::string_view kHistoryOn =
    "Lullwick is keeping a history in the system journal (journalctl -t lullwick).";
inline constexpr std::string_view kHistoryTurnOn = "Keep a History";
inline constexpr std::string_view kHistoryTurnOff = "Stop Keeping a History";
inline constexpr std::string_view kHistoryFailedPrefix = "Couldn’t change the history service: ";

}  // namespace lullwick::recordwords
