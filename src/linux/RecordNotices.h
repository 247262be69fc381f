#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "linux/RecordBook.h"

// What the recorder tells the user as a desktop notification, each at most once for its
// cause: a holder that has kept the computer awake for long while the session was idle,
// and a lid or key that did nothing because a lock held sleep off (logind's "Refusing …"
// line).
namespace lullwick::linuxrecord {

struct Notice {
    std::string summary;
    std::string body;

    bool operator==(const Notice&) const = default;
};

class RecordNotices {
public:
    // `idleAfter` zero: no idle notices.
    explicit RecordNotices(std::chrono::seconds idleAfter) : m_idleAfter(idleAfter) {}

    // Whether the user's sessions are idle, and since when; absent: not idle.
    void setIdle(std::optional<Timestamp> idleSince) { m_idleSince = idleSince; }

    // A notice for each holder that has kept sleep off for `idleAfter` of the idle time,
    // once for each holder and each time the session goes idle. Called with the locks
    // held now, as often as they may have changed.
    std::vector<Notice> idleNotices(const std::vector<HeldLock>& held, Timestamp now);
    // When the next of them falls due, as things stand; absent while none will.
    std::optional<Timestamp> nextIdleNotice(const std::vector<HeldLock>& held) const;

    // A line of logind's journal: a lid closed or a key pressed is remembered for a few
    // seconds; a "Refusing …" line after it gives a notice naming the holder, once for
    // each action and holder while that holder holds its lock.
    std::optional<Notice> logindLine(std::string_view messageId, std::string_view message, Timestamp at,
                                     const std::vector<HeldLock>& held);

private:
    bool keepsAwake(const HeldLock& lock) const;
    void forgetLetGo(const std::vector<HeldLock>& held);
    std::string idleKey(const HeldLock& lock) const;

    std::chrono::seconds m_idleAfter;
    std::optional<Timestamp> m_idleSince;
    std::set<std::string> m_idleTold;

    std::string_view m_trigger;  // what asked, in words; empty: nothing known
    Timestamp m_triggerAt{};
    struct Refusal {
        std::string key;
        std::optional<Pid> heldBy;  // the pid of the held lock it named, when one was found
    };
    std::deque<Refusal> m_refusalsTold;
};

// logind's "Refusing %s operation, %s is inhibited by UID %u/%s, PID %u/%s." in parts.
struct Refusing {
    std::string action;  // "suspend", "hibernate", "poweroff", …
    std::string what;    // "sleep", "shutdown"
    std::string uid;
    std::string user;
    std::string pid;
    std::string comm;
};
std::optional<Refusing> parseRefusing(std::string_view message);

}  // namespace lullwick::linuxrecord
