#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ProcessRunner.h"
#include "base/Types.h"

// The previous boot's shutdown as its journal recorded it: how long each unit took from
// "Stopping" to "Stopped", the stops that timed out, and logind's delay-lock timeouts.
namespace lullwick::linuxrestart {

using Micros = std::chrono::microseconds;

// The job messages of systemd's managers (sd-messages.h), and logind's shutdown and
// systemd-sleep's sleep messages.
inline constexpr std::string_view kMessageUnitStopping = "de5b426a63be47a7b6ac3eaac82e2f6f";
inline constexpr std::string_view kMessageUnitStopped = "9d1aaa27d60140bd96365438aad20286";
inline constexpr std::string_view kMessageShutdown = "98268866d1d54a499c4e98921d93bc40";
inline constexpr std::string_view kMessageSleepStart = "6bbd95ee977941e497c48be27c254128";

inline constexpr Micros kSlowStop = std::chrono::seconds(10);

struct UnitStop {
    std::string unit;                     // "foo.service"
    std::optional<std::uint32_t> userUid;  // set for a unit of a user's own manager
    std::optional<Timestamp> stoppingAt;
    std::optional<Timestamp> stoppedAt;
    bool timedOut = false;
    std::string timeoutMessage;  // the line that said so, e.g. "…: State 'stop-sigterm' timed out. Killing."
    // Stopping → Stopped; for a stop that never finished, up to the journal's last entry.
    Micros duration{0};

    bool finished() const { return stoppingAt.has_value() && stoppedAt.has_value(); }
    bool operator==(const UnitStop&) const = default;
};

struct DelayLockLine {
    Timestamp at;
    std::string message;  // logind's own line
    bool operator==(const DelayLockLine&) const = default;
};

// What the parser found. The lists hold units of the shutdown only: once logind's
// "System is rebooting." (or powering down, halting) is seen, what stopped before it
// belonged to the running session and is dropped.
struct ShutdownRecord {
    std::size_t entries = 0;          // non-empty lines seen
    std::size_t malformedLines = 0;   // lines that looked relevant but did not parse
    std::size_t overlongLines = 0;    // lines over the cap, skipped whole
    std::optional<Timestamp> shutdownRequestedAt;
    std::optional<Timestamp> lastEntryAt;
    std::vector<UnitStop> stops;       // finished stops, slowest first
    std::vector<UnitStop> unfinished;  // "Stopping" with no "Stopped" by the end, longest first
    std::vector<UnitStop> timedOut;    // stops that timed out, slowest first
    std::vector<DelayLockLine> delayLocks;  // the last few, oldest first

    // What held up the shutdown: the slowest finished stop.
    std::optional<UnitStop> slowest() const;
    // The other finished stops over `threshold`, slowest first.
    std::vector<UnitStop> othersOver(Micros threshold = kSlowStop) const;
    bool operator==(const ShutdownRecord&) const = default;
};

// An incremental parser of `journalctl -o json`: one JSON object per line, fed in chunks
// of any size. Memory grows with the number of units, never with the journal's length:
// only a partial last line is kept, up to `maxLineBytes`; a longer line is skipped whole.
class ShutdownJournal {
public:
    static constexpr std::size_t kDefaultMaxLineBytes = 1 << 20;
    static constexpr std::size_t kMaxDelayLines = 20;

    explicit ShutdownJournal(std::size_t maxLineBytes = kDefaultMaxLineBytes);

    void feed(std::string_view chunk);
    // Takes a final line that had no line feed, then sums up. Feeding stops here.
    ShutdownRecord finish();

private:
    void handleLine(std::string_view line);
    void shutdownRequested(Timestamp at);
    UnitStop& unit(const std::string& name, std::optional<std::uint32_t> userUid);

    std::size_t m_maxLineBytes;
    std::string m_partial;
    bool m_skipping = false;  // inside a line that went over the cap
    bool m_finished = false;
    ShutdownRecord m_record;
    std::map<std::string, UnitStop> m_units;
};

// ---- Running journalctl ----

enum class JournalAccess {
    read,            // the previous boot's entries were read
    partlyReadable,  // read, but journalctl said the system's part is hidden from this user
    notReadable,     // journalctl could open no journal this user may read
    noPreviousBoot,  // the journal holds no earlier boot
    noJournal,       // journalctl finds no journal files at all (none kept, none given)
    failed,          // journalctl could not be started, or failed some other way
    unreadableOutput,  // journalctl printed nothing that reads as a journal entry
};

struct JournalQuery {
    std::string journalctl = "/usr/bin/journalctl";
    std::string journalFile;       // empty: the system's journal; otherwise `--file=` this file
    std::string journalDirectory;  // or `--directory=` this folder of journal files
    std::string loginName;    // for the access advice
    // Only the newest entries of the previous boot are read: its shutdown is at the end,
    // and this bounds the time a huge journal takes (memory is bounded by the parser).
    std::size_t maxEntries = 200000;
    // journalctl that does not finish by then is stopped, and the read fails plainly.
    std::chrono::milliseconds timeLimit{std::chrono::seconds(60)};
};

struct PreviousShutdown {
    JournalAccess access = JournalAccess::failed;
    // journalctl's own words when it could not give the journal (first lines of its
    // error output), or the launch error.
    std::string message;
    // For `notReadable` and `partlyReadable`: how to get access, with the login name.
    std::optional<std::string> advice;
    ShutdownRecord record;
};

// The argument list (never a shell): -b -1 -o json, the fields the parser reads, the
// entry limit, and --file= or --directory= when one is given.
std::vector<std::string> journalctlArguments(const JournalQuery& query);

// The arguments that list the journal's boots (`--list-boots`), of the same journal.
std::vector<std::string> journalctlListBootsArguments(const JournalQuery& query);

// Runs journalctl within its time limit, its output streamed into the parser. When it
// finds no earlier boot, a second short run tells whether there is a journal at all.
PreviousShutdown readPreviousShutdown(ProcessRunner& runner, const JournalQuery& query);

// Sorts one finished run into its outcome and parses its output.
PreviousShutdown previousShutdownFrom(const ProcessResult& result, const JournalQuery& query);

// The login name of the real user id, or empty when it has none.
std::string currentLoginName();

}  // namespace lullwick::linuxrestart
