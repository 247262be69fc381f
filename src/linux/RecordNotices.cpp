#include "linux/RecordNotices.h"

#include <algorithm>

#include "base/Text.h"
#include "linux/RecordWords.h"
#include "model/ReadingChanges.h"

namespace lullwick::linuxrecord {

namespace words = recordwords;

namespace {

// logind's MESSAGE_IDs of what asks it to act (systemd's sd-messages.h).
constexpr std::string_view kLidClosed = "b72ea4a2881545a0b50e200e55b9b070";
constexpr std::string_view kPowerKey = "b72ea4a2881545a0b50e200e55b9b071";
constexpr std::string_view kSuspendKey = "b72ea4a2881545a0b50e200e55b9b072";
constexpr std::string_view kHibernateKey = "b72ea4a2881545a0b50e200e55b9b073";
constexpr std::string_view kRebootKey = "b72ea4a2881545a0b50e200e55b9b074";
// A refusal this long after a lid or key is taken to answer it.
constexpr auto kTriggerLasts = std::chrono::seconds(10);
// Refusals told and remembered, at most.
constexpr std::size_t kRefusalsKept = 32;

long long usecOf(Timestamp at) {
    return std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count();
}

// What asked logind to act, in words, by its message's id; empty for any other line.
std::string_view triggerOf(std::string_view messageId) {
    if (messageId == kLidClosed) return words::kClosingTheLid;
    if (messageId == kPowerKey) return words::kThePowerKey;
    if (messageId == kSuspendKey) return words::kTheSuspendKey;
    if (messageId == kHibernateKey) return words::kTheHibernateKey;
    if (messageId == kRebootKey) return words::kTheRebootKey;
    return {};
}

std::string_view verbOf(std::string_view action) {
    if (action == "suspend" || action == "hybrid-sleep" || action == "suspend-then-hibernate") return words::kVerbSuspend;
    if (action == "hibernate") return words::kVerbHibernate;
    if (action == "poweroff") return words::kVerbPowerOff;
    if (action == "reboot" || action == "kexec" || action == "soft-reboot") return words::kVerbRestart;
    if (action == "halt") return words::kVerbHalt;
    if (action == "lock") return words::kVerbLock;
    return {};
}

std::string reasonOf(const Assertion& row) {
    const auto reason = row.namedReason();
    if (!reason || text::trimWhiteSpace(*reason).empty()) return {};
    return std::string(words::kReasonOpen) + text::shown(text::trimWhiteSpace(*reason)) + std::string(words::kReasonClose);
}

}  // namespace

std::optional<Refusing> parseRefusing(std::string_view message) {
    const auto cut = [&message](std::string_view marker) -> std::optional<std::string> {
        const std::size_t at = message.find(marker);
        if (at == std::string_view::npos) return std::nullopt;
        std::string piece(message.substr(0, at));
        message.remove_prefix(at + marker.size());
        return piece;
    };
    if (!text::startsWith(message, "Refusing ")) return std::nullopt;
    message.remove_prefix(std::string_view("Refusing ").size());
    Refusing parts;
    const auto action = cut(" operation, ");
    const auto what = cut(" is inhibited by UID ");
    const auto uid = cut("/");
    const auto user = cut(", PID ");
    const auto pid = cut("/");
    if (!action || !what || !uid || !user || !pid) return std::nullopt;
    if (!text::parseInt64(*uid) || !text::parseInt64(*pid)) return std::nullopt;
    parts.action = *action;
    parts.what = *what;
    parts.uid = *uid;
    parts.user = *user;
    parts.pid = *pid;
    std::string_view comm = message;
    if (text::endsWith(comm, ".")) comm.remove_suffix(1);
    parts.comm = std::string(comm);
    return parts;
}

// A lock that keeps an idle computer awake (not a helper's, not the display's alone).
bool RecordNotices::keepsAwake(const HeldLock& lock) const {
    return !lock.row->expectedHelper && lock.row->blocks.has(SleepKind::idleSystem);
}

std::string RecordNotices::idleKey(const HeldLock& lock) const {
    return readingchanges::rowIdentity(*lock.row) + std::to_string(usecOf(lock.seenSince)) + "\x1f" +
           std::to_string(m_idleSince ? usecOf(*m_idleSince) : 0);
}

std::vector<Notice> RecordNotices::idleNotices(const std::vector<HeldLock>& held, Timestamp now) {
    forgetLetGo(held);
    std::vector<Notice> notices;
    std::set<std::string> told;
    for (const HeldLock& lock : held) {
        if (!m_idleSince || m_idleAfter.count() == 0 || !keepsAwake(lock)) continue;
        std::string key = idleKey(lock);
        const Timestamp from = std::max(lock.seenSince, *m_idleSince);
        if (m_idleTold.count(key)) {
            told.insert(std::move(key));
        } else if (now - from >= m_idleAfter) {
            const std::string holder = text::shown(lock.row->processName());
            const auto idleFor = std::chrono::duration_cast<std::chrono::microseconds>(now - *m_idleSince);
            const auto heldFor = std::chrono::duration_cast<std::chrono::microseconds>(now - from);
            notices.push_back({holder + std::string(words::kIdleSummaryTail),
                               std::string(words::kIdleBodyPrefix) + durationWords(idleFor) +
                                   std::string(words::kIdleBodyMiddle) + " (" + durationWords(heldFor) + ")" +
                                   reasonOf(*lock.row) + std::string(words::kFullStop)});
            told.insert(std::move(key));
        }
    }
    // Only the causes that still stand are remembered: a lock let go, or an idle time
    // ended, may be told again when it comes back.
    m_idleTold = std::move(told);
    return notices;
}

std::optional<Timestamp> RecordNotices::nextIdleNotice(const std::vector<HeldLock>& held) const {
    if (!m_idleSince || m_idleAfter.count() == 0) return std::nullopt;
    std::optional<Timestamp> next;
    for (const HeldLock& lock : held) {
        if (!keepsAwake(lock) || m_idleTold.count(idleKey(lock))) continue;
        const Timestamp due = std::max(lock.seenSince, *m_idleSince) + m_idleAfter;
        if (!next || due < *next) next = due;
    }
    return next;
}

// Refusals whose holder has let go may be told again.
void RecordNotices::forgetLetGo(const std::vector<HeldLock>& held) {
    const auto holds = [&held](Pid pid) {
        return std::any_of(held.begin(), held.end(), [pid](const HeldLock& lock) { return lock.row->pid == pid; });
    };
    std::erase_if(m_refusalsTold, [&](const Refusal& told) { return told.heldBy && !holds(*told.heldBy); });
}

std::optional<Notice> RecordNotices::logindLine(std::string_view messageId, std::string_view message, Timestamp at,
                                                const std::vector<HeldLock>& held) {
    forgetLetGo(held);
    if (const std::string_view trigger = triggerOf(messageId); !trigger.empty()) {
        m_trigger = trigger;
        m_triggerAt = at;
        return std::nullopt;
    }
    const std::optional<Refusing> refusing = parseRefusing(message);
    if (!refusing) return std::nullopt;

    const HeldLock* holder = nullptr;
    const Pid pid = *text::parseInt64(refusing->pid);
    for (const HeldLock& lock : held) {
        if (lock.row->pid == pid && lock.facts->source == "logind" && !lock.row->expectedHelper) {
            holder = &lock;
            break;
        }
    }
    const std::string key = refusing->action + "\x1f" + refusing->pid + "\x1f" + refusing->comm;
    if (std::any_of(m_refusalsTold.begin(), m_refusalsTold.end(), [&key](const Refusal& told) { return told.key == key; })) {
        return std::nullopt;
    }
    m_refusalsTold.push_back({key, holder ? std::optional<Pid>(pid) : std::nullopt});
    if (m_refusalsTold.size() > kRefusalsKept) m_refusalsTold.pop_front();

    std::string_view verb = verbOf(refusing->action);
    const std::string action = verb.empty() ? text::shown(refusing->action) : std::string(verb);
    const bool triggered = !m_trigger.empty() && at - m_triggerAt <= kTriggerLasts && at >= m_triggerAt;
    Notice notice;
    notice.summary = triggered ? std::string(m_trigger) + std::string(words::kDidNot) + action + std::string(words::kTheComputer)
                               : std::string(words::kTheComputerDidNot) + action;
    const std::string name = holder ? text::shown(holder->row->processName()) : text::shown(refusing->comm);
    notice.body = name + std::string(words::kRefusedPidOpen) + refusing->pid + std::string(words::kRefusedPidClose) +
                  std::string(words::kRefusedHoldsOn) + text::shown(refusing->what) +
                  (holder ? reasonOf(*holder->row) : std::string()) + std::string(words::kFullStop);
    m_trigger = {};
    return notice;
}

}  // namespace lullwick::linuxrecord
