#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/Types.h"

// What the Linux desktop's own services say about who holds sleep, the display or a
// shutdown: the raw rows as the bus gave them, before any interpretation. Plain values,
// no Qt, no bus types, so every layer above can be tested on hand-made readings.
namespace lullwick::linuxdesktop {

enum class SourceId { logind, gnomeSession, kdePowerDevil };

struct SourceStatus {
    enum class State {
        read,    // answered; its rows are in the reading
        absent,  // its bus name has no owner (or its bus is not there): simply not present
        failed,  // present but it answered wrongly, timed out or refused: `detail` says how
        notInFile,  // a saved reading that holds another source's list only: not seen
    };
    SourceId id = SourceId::logind;
    State state = State::absent;
    // For `failed`: the bus's own error text. For `read`: an optional note on how it was
    // read (for KDE, which interface shape answered). Empty otherwise.
    std::string detail;

    bool operator==(const SourceStatus&) const = default;
};

// One row of logind's ListInhibitors() → a(ssssuu).
struct LogindInhibitor {
    std::string what;  // colon list: "sleep:idle", "handle-lid-switch", "shutdown", …
    std::string who;
    std::string why;
    std::string mode;  // "block", "delay", newer systemd also "block-weak"
    std::uint32_t uid = 0;
    std::uint32_t pid = 0;

    bool operator==(const LogindInhibitor&) const = default;
};

// What the bus doesn't say of one logind lock: from logind's files in
// /run/systemd/inhibit, where the row could be tied to one of them, and from /proc.
struct LockFacts {
    // When logind made the lock's reference: the FIFO its holder keeps open, whose last
    // copy closing ends the lock.
    std::optional<Timestamp> takenAt;
    // The recorded pid has ended, though logind still lists the lock: the program handed
    // it on (a daemon that forks away from its starter). `holders` keep its reference
    // open now, where they could be seen.
    bool holderGone = false;
    std::vector<std::uint32_t> holders;

    bool operator==(const LockFacts&) const = default;
};

// One inhibitor of org.gnome.SessionManager.GetInhibitors().
struct GnomeInhibitor {
    std::string objectPath;
    std::string appId;
    std::string reason;
    std::uint32_t flags = 0;  // logout 1, switch-user 2, suspend 4, idle 8, automount 16
    // The X11 window it was taken for (GetToplevelXid), 0 for none: xdg-screensaver names
    // its request by that window's title instead of by a program.
    std::uint32_t toplevelXid = 0;

    bool operator==(const GnomeInhibitor&) const = default;
};

// One inhibition PowerDevil's PolicyAgent lists. Plasma 5.27 gives (app, reason) only;
// Plasma 6.5 and later give more, including the policy flags.
//
// Plasma 6.5's RequestedInhibitions rows are (what, who, why, mode, state): `what` a colon
// list in logind's words ("sleep", "idle", "sleep:idle"), `mode` "block", and the state
// bits 1 active, 2 allowed (not suppressed by the user). PowerDevil writes "sleep" for its
// block-suspend policy and "idle" for its screen policy, so `flags` is filled from `what`
// in those terms; `what` and `mode` keep the text as it came.
struct KdeInhibition {
    std::string app;
    std::string reason;
    std::optional<std::uint32_t> flags;  // 1 block suspend, 2 power profile, 4 screen
    bool active = true;                  // 6.5 lists requested-but-blocked ones too
    std::string what;                    // 6.5 only: "sleep", "idle", "sleep:idle"
    std::string mode;                    // 6.5 only: "block"
    bool allowed = true;                 // 6.5 only: false when the user suppressed it

    bool operator==(const KdeInhibition&) const = default;
};

enum class KdeShape { none, plasma5, plasma6 };

// One row of logind's ListSessions() → a(susso).
struct LogindSession {
    std::string id;
    std::uint32_t uid = 0;
    std::string user;
    std::string seat;
    std::string objectPath;

    bool operator==(const LogindSession&) const = default;
};

// A logind Manager property, its value written as text: strings as they are, booleans
// "yes"/"no", numbers in decimal (microseconds stay microseconds: "1800000000"); a
// structure as its fields' texts joined by one space (ScheduledShutdown: "reboot
// 1766000000000000", or " 0" when nothing is scheduled).
struct LogindProperty {
    std::string name;
    std::string value;

    bool operator==(const LogindProperty&) const = default;
};

// What /proc and the desktop entries say about one pid; each piece absent when it could
// not be read (the process is gone, the entry is missing or malformed).
struct RunningProcess {
    std::optional<std::string> comm;         // /proc/PID/comm, without its line feed
    std::optional<std::string> desktopId;    // from an app-…-<pid>.scope cgroup name
    std::optional<std::string> displayName;  // that desktop entry's Name
    std::optional<std::uint32_t> uid;        // owner of /proc/PID
    std::optional<Timestamp> startedAt = std::nullopt;  // from /proc/PID/stat and the boot time
    // The process that started it, and that one's comm: a package manager's worker is
    // known by whose it is ("PK-Backend", started by packagekitd).
    std::optional<std::uint32_t> parentPid = std::nullopt;
    std::optional<std::string> parentComm = std::nullopt;

    bool operator==(const RunningProcess&) const = default;
};

struct LinuxReading {
    Timestamp capturedAt;
    std::vector<SourceStatus> sources;  // logind, GNOME, KDE, in that order
    // When the system bus itself could not be reached: the bus's own message. The
    // reading then holds nothing else of use.
    std::optional<std::string> systemBusError;
    // When the session bus could not be reached: its message (logind was still read).
    std::optional<std::string> sessionBusError;

    std::vector<LogindInhibitor> logindInhibitors;
    // The facts of each lock above, by its place in that list; shorter (down to empty)
    // where they weren't read, as from a saved listing.
    std::vector<LockFacts> lockFacts;
    std::vector<LogindProperty> logindProperties;  // in a fixed, readable order
    // logind's CanReboot() and CanSuspend() answers ("yes", "no", "challenge", "na"),
    // absent when it did not answer them.
    std::optional<std::string> canReboot;
    std::optional<std::string> canSuspend;
    std::vector<LogindSession> sessions;
    std::vector<GnomeInhibitor> gnomeInhibitors;
    KdeShape kdeShape = KdeShape::none;
    std::vector<KdeInhibition> kdeInhibitions;
    // Plasma 5.27 lists no policy per inhibition; HasInhibition says which policies its
    // inhibitions hold together (1 block suspend, 4 screen), where it answered.
    std::optional<std::uint32_t> kdeHeldPolicies;

    std::map<std::uint32_t, RunningProcess> processes;  // every pid of the rows above
    // GNOME app ids and KDE application names of the rows above → their desktop entry's
    // Name, where an entry `<id>.desktop` exists (for an executable path, its file name).
    std::map<std::string, std::string> appDisplayNames;
    std::map<std::uint32_t, std::string> userNames;   // uid → login name, where known
    std::uint32_t ownUid = 0;                          // the reading process's uid
    // Read from a saved file: whose session it came from is not known, so no row is
    // taken for this user's own or another user's.
    bool savedFile = false;

    bool operator==(const LinuxReading&) const = default;
};

// What a reading says of one source, one user, one process; absent or null where it says nothing.
const SourceStatus* statusOf(const LinuxReading& reading, SourceId id);
bool wasRead(const LinuxReading& reading, SourceId id);
std::optional<std::string> userName(const LinuxReading& reading, std::uint32_t uid);
const RunningProcess* processOf(const LinuxReading& reading, std::uint32_t pid);
// The facts of the lock at `index` of logindInhibitors; none known is an empty one.
const LockFacts& lockFactsOf(const LinuxReading& reading, std::size_t index);
// The process that holds that lock now: its pid, or the first process seen to keep its
// reference open when that pid has ended; absent when none is known.
std::optional<std::uint32_t> liveHolder(const LinuxReading& reading, std::size_t index);

}  // namespace lullwick::linuxdesktop
