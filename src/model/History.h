#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Result.h"
#include "base/Types.h"

// What the system recorded over a span of time, as the platform's reader found it: each
// sleep and wake, the lid, the asks to sleep and the refusals, the locks taken and let
// go, the shutdowns and the units that held them. The story (HistoryStory.h) is told
// from these; the platform only reads them and hands its words.
namespace lullwick {

struct HistoryWords;

enum class HistoryEventKind {
    bootStarted,       // the first entry of a boot in the span
    sleepStarted,      // detail: the kind of sleep or why it slept
    wokeUp,            // detail: why it woke, where the record says
    darkWake,          // woke without the display, for background work; detail: why
    sleepFailed,       // the sleep was tried and did not happen; detail: the system's words
    lidClosed,
    lidOpened,
    sleepKey,          // the power, suspend or hibernate key; detail: which
    sleepRequested,    // a program or the user asked to sleep now; detail: the action
    idleReached,       // idle long enough that it should sleep
    sleepRefused,      // an ask to sleep was refused while a lock held it; holder: who
    delayLockTimeout,  // a delay lock outlived its limit; holder: who
    shutdownStarted,   // detail: reboot, power-off, halt
    unitStopping,      // detail: the unit
    unitStopped,
    unitStopTimedOut,
    lockTaken,         // holder: who, lockId pairs it with its release
    lockReleased,
};

// Who held a lock or an ask was refused for, as far as the record names them.
struct HistoryHolder {
    std::string process;  // the process's short name
    std::optional<Pid> pid;
    std::string user;
    std::optional<std::uint32_t> uid;
    std::string why;   // the lock's own reason, or the assertion's name
    std::string what;  // what it held: the kind of lock or the assertion's type

    bool known() const { return !process.empty() || pid.has_value(); }
    bool operator==(const HistoryHolder&) const = default;
};

struct HistoryEvent {
    Timestamp at;
    HistoryEventKind kind = HistoryEventKind::wokeUp;
    std::string host;  // the machine the entry came from (its id); empty: the one read
    std::string boot;  // the boot it belongs to, where the record says
    std::string detail;
    HistoryHolder holder;
    std::string lockId;       // pairs lockTaken with lockReleased
    bool blocksSleep = true;  // a lock that keeps the system awake, not only the display
    std::string message;      // the record's own line, for the evidence

    bool operator==(const HistoryEvent&) const = default;
};

// One machine whose entries were read.
struct HistoryHost {
    std::string id;    // the machine id; empty for the machine itself when only one is read
    std::string name;  // its host name, as its entries name it
    std::optional<Timestamp> firstEntry;  // the record's oldest entry of this machine
    std::optional<Timestamp> lastEntry;   // and its newest
    // The last entry of each boot that ended inside the span: when the machine went off.
    std::vector<std::pair<std::string, Timestamp>> bootEnds;

    bool operator==(const HistoryHost&) const = default;
};

// What the reader was asked for. Times are absolute; the caller turns the user's words
// into them.
struct HistoryQuery {
    std::optional<Timestamp> since;  // absent: the default span
    std::optional<Timestamp> until;  // absent: now
    bool currentBoot = false;        // only the latest boot the record holds
    std::string directory;           // a folder of the record's files (several machines'), or
    std::string file;                // one file of the platform's record
    Timestamp now{};
};

struct HistoryReading {
    const HistoryWords* words = nullptr;
    Timestamp from{};  // the span read
    Timestamp to{};
    bool defaultSpan = false;  // the span was chosen by the reader, not asked for
    std::vector<HistoryHost> hosts;     // at least one
    std::vector<HistoryEvent> events;   // oldest first
    // Whether Lullwick's own record of the locks covers the span; false: who held a lock
    // is known only where the system itself named it.
    bool recordKept = false;
    std::string sourceName;              // where it was read from, for the reports
    std::vector<std::string> notes;      // what could be read only in part, in the platform's words
};

struct HistoryError {
    std::string message;
};

// Where a history comes from: the record the platform keeps of its power events.
class HistorySource {
public:
    virtual ~HistorySource() = default;
    virtual const HistoryWords& words() const = 0;
    virtual Result<HistoryReading, HistoryError> read(const HistoryQuery& query) const = 0;
};

// Every text of the history that depends on the platform. Sentences are templates
// whose {name} places the story fills in; the story joins a line's pieces with "; " and
// ends it with a full stop, so the pieces carry neither.
struct HistoryWords {
    std::string_view originKey;  // JSON "origin"
    std::string_view title;      // the report's first line
    std::string_view spanLine;   // {from} {to}

    // The plain answer first, one for each machine.
    std::string_view headlineDidNotSleep;         // {trigger} {time} {holder}
    std::string_view headlineDidNotSleepUnknown;  // {trigger} {time}
    std::string_view headlineFailed;              // {time} {reason}
    std::string_view headlineSlowShutdown;        // {action} {time} {duration} {unit}
    std::string_view headlineSlowShutdownNoUnit;  // {action} {time} {duration}
    std::string_view headlineSlept;               // {count} {total}
    std::string_view headlineSleptOnce;           // {total}
    std::string_view headlineBriefWakes;          // {count}: after the two above
    std::string_view headlineBriefWakeOnce;
    std::string_view headlineAwake;
    std::string_view headlineNothing;

    // The evidence, one line a finding.
    std::string_view slept;             // {duration} {mode}
    std::string_view stillAsleep;       // {mode}: asleep at the end of the span
    std::string_view wokeBecause;       // {reason}
    std::string_view wokeLid;
    std::string_view wokeKey;           // {key}
    std::string_view wokeUnknown;
    std::string_view sleptBriefly;      // {count}
    std::string_view sleptBrieflyOnce;
    std::string_view briefWake;         // {duration} {reason}
    std::string_view didNotSleep;       // {trigger} {holder}
    std::string_view didNotSleepUnknown;  // {trigger}
    std::string_view awakeFor;          // {duration}: how long it then stayed awake
    std::string_view sleepFailed;       // {reason}
    std::string_view sleepFailedNoReason;
    std::string_view heldLong;          // {holder} {duration}
    std::string_view stillHeld;         // after heldLong when it was still held at the end
    std::string_view delayLock;         // {holder}
    std::string_view shutdown;          // {action} {duration}
    std::string_view shutdownUnit;      // {unit} {duration}
    std::string_view stopTimedOut;      // after shutdownUnit
    std::string_view booted;

    // Who held it: "{process} (PID {pid}, user {user})", then its reason.
    std::string_view holderWithUser;  // {process} {pid} {user}
    std::string_view holderPidOnly;   // {process} {pid}
    std::string_view holderWhy;       // {holder} {why}
    std::string_view holderUnnamed;   // a holder the record names by nothing

    // What asked it to sleep, as the clause of a sentence.
    std::string_view triggerLid;
    std::string_view triggerKey;      // {key}
    std::string_view triggerRequest;  // {action}
    std::string_view triggerIdle;

    // What the story cannot know.
    std::string_view noRecord;      // who held it is known only with Lullwick's own record
    std::string_view recordBegins;  // {time}: the record holds nothing of this machine before
    std::string_view noEntries;     // nothing of this machine in the span

    // A wake's reason in plain words, from the record's own; null or empty: the record's
    // words as they are.
    std::string_view (*wakeReason)(std::string_view raw) = nullptr;
};

}  // namespace lullwick
