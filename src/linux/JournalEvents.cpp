#include "linux/JournalHistory.h"

#include <chrono>
#include <cstdint>
#include <string>

#include "base/Text.h"
#include "linux/HistoryWords.h"
#include "model/RecordFormat.h"

// What one journal entry means for the history: systemd's sleep, shutdown and unit
// lines, logind's (the lid, the keys, the refusals), the kernel's, and Lullwick's own
// record of the locks and the wakes.
namespace lullwick::linuxhistory {

namespace {

namespace w = words;
namespace rf = recordformat;

std::optional<std::uint32_t> number32(std::string_view digits) {
    const std::optional<std::int64_t> n = text::parseInt64(digits);
    if (!n || *n < 0 || *n > 0xFFFFFFFFLL) return std::nullopt;
    return static_cast<std::uint32_t>(*n);
}

// "UID 1000/alice, PID 4242/vlc" as logind writes the holder of a lock.
HistoryHolder holderFrom(std::string_view text) {
    HistoryHolder holder;
    const std::size_t uid = text.find("UID ");
    const std::size_t pid = text.find(", PID ");
    if (uid == std::string_view::npos || pid == std::string_view::npos || pid < uid) return holder;
    const std::string_view user = text.substr(uid + 4, pid - uid - 4);
    const std::size_t userSlash = user.find('/');
    holder.uid = number32(user.substr(0, userSlash));
    if (userSlash != std::string_view::npos) holder.user = std::string(user.substr(userSlash + 1));
    if (holder.user == "n/a") holder.user.clear();
    std::string_view process = text.substr(pid + 6);
    const std::size_t processSlash = process.find('/');
    if (const auto p = text::parseInt64(process.substr(0, processSlash)); p && *p > 0) holder.pid = *p;
    if (processSlash != std::string_view::npos) {
        process = process.substr(processSlash + 1);
        while (!process.empty() && (process.back() == '.' || process.back() == ')')) process.remove_suffix(1);
        holder.process = std::string(process);
        if (holder.process == "n/a") holder.process.clear();
    }
    return holder;
}

HistoryEvent event(HistoryEventKind kind, const JournalFields& f) {
    HistoryEvent e;
    e.kind = kind;
    e.message = f.message;
    return e;
}

bool isFailureLine(std::string_view message) {
    // "xhci_hcd 0000:00:14.0: PM: failed to suspend async: error -16" names the device;
    // "PM: Some devices failed to suspend, or early wake event detected" sums it up.
    return text::contains(message, "PM: failed to suspend") || text::contains(message, "PM: Device ") ||
           text::startsWith(message, "PM: Some devices failed") || text::startsWith(message, "Freezing of tasks failed");
}

// A lock of Lullwick's record, taken, let go or held when recording began.
HistoryEvent recordLock(HistoryEventKind kind, const JournalFields& f) {
    HistoryEvent e;
    e.kind = kind;
    e.message = f.message;
    e.holder.process = !f.recordHolder.empty() ? f.recordHolder : f.recordProcess;
    if (const auto pid = text::parseInt64(f.recordPid); pid && *pid > 0) e.holder.pid = *pid;
    e.holder.uid = number32(f.recordUid);
    e.holder.why = f.recordWhy;
    e.holder.what = f.recordWhat;
    // A desktop helper's lock, or one that keeps no kind of sleep off, holds nothing up.
    e.blocksSleep = f.recordHelper != "1" &&
                    (text::contains(f.recordBlocks, "idleSystem") || text::contains(f.recordBlocks, "system"));
    e.lockId = f.recordSource + "\n" + f.recordWho + "\n" + f.recordPid + "\n" + f.recordWhat + "\n" + f.recordWhy;
    return e;
}

}  // namespace

bool isRecordEntry(std::string_view id) {
    return id == rf::kSnapshot || id == rf::kHeld || id == rf::kTaken || id == rf::kReleased || id == rf::kSleep ||
           id == rf::kWake || id == rf::kNotWritten || id == rf::kStopped;
}

std::optional<HistoryEvent> eventOf(const JournalFields& f) {
    const std::string_view id = f.messageId;
    if (id == rf::kTaken) return recordLock(HistoryEventKind::lockTaken, f);
    if (id == rf::kReleased) return recordLock(HistoryEventKind::lockReleased, f);
    if (id == rf::kHeld) {
        HistoryEvent e = recordLock(HistoryEventKind::lockTaken, f);
        // Held when recording began: at least since the recorder first saw it.
        if (const auto since = text::parseInt64(f.recordSeenSince); since && *since > 0) {
            e.at = Timestamp(std::chrono::duration_cast<Timestamp::duration>(std::chrono::microseconds(*since)));
        }
        return e;
    }
    if (id == rf::kWake) {
        // The record's wake names what woke it; the story takes systemd-sleep's wake, so
        // this one only lends it the cause (Reader::read).
        HistoryEvent e;
        e.kind = HistoryEventKind::wokeUp;
        e.message = f.message;
        // WOKEN_BY is "GROWTH NAME": the name is the cause.
        const std::size_t space = f.recordWokenBy.find(' ');
        const std::string wokenBy = space == std::string::npos ? f.recordWokenBy : f.recordWokenBy.substr(space + 1);
        e.detail = !wokenBy.empty() ? wokenBy
                   : !f.recordIrq.empty()    ? w::wakeIrq(f.recordIrq, f.recordIrqName)
                                             : std::string();
        e.lockId = std::string(rf::kWake);
        return e;
    }
    if (id == kSleepStart) {
        HistoryEvent e = event(HistoryEventKind::sleepStarted, f);
        e.detail = f.sleep;
        return e;
    }
    if (id == kSleepStop) {
        // systemd-sleep writes the same id when the sleep failed, at error priority and
        // with the errno: "Failed to put system to sleep. System resumed again: %m".
        const bool failed = !f.errnoValue.empty() || f.priority == "3" || text::startsWith(f.message, "Failed");
        if (!failed) return event(HistoryEventKind::wokeUp, f);
        HistoryEvent e = event(HistoryEventKind::sleepFailed, f);
        const std::size_t colon = f.message.rfind(": ");
        if (colon != std::string::npos) e.detail = f.message.substr(colon + 2);
        return e;
    }
    if (id == kShutdown) {
        HistoryEvent e = event(HistoryEventKind::shutdownStarted, f);
        e.detail = std::string(w::actionName(f.shutdown.empty() ? "power-off" : f.shutdown));
        return e;
    }
    if (id == kScheduled) {
        const std::string_view a = f.action;
        if (a != "suspend" && a != "hibernate" && a != "hybrid-sleep" && a != "suspend-then-hibernate") return std::nullopt;
        HistoryEvent e = event(HistoryEventKind::sleepRequested, f);
        e.detail = std::string(w::actionName(a));
        return e;
    }
    if (id == kLidClosed) return event(HistoryEventKind::lidClosed, f);
    if (id == kLidOpened) return event(HistoryEventKind::lidOpened, f);
    if (id == kPowerKey || id == kSuspendKey || id == kHibernateKey) {
        HistoryEvent e = event(HistoryEventKind::sleepKey, f);
        e.detail = std::string(id == kPowerKey ? w::kPowerKey : id == kSuspendKey ? w::kSuspendKey : w::kHibernateKey);
        return e;
    }
    if (id == kUnitStopping || id == kUnitStopped) {
        if (f.unit.empty()) return std::nullopt;
        HistoryEvent e = event(id == kUnitStopping ? HistoryEventKind::unitStopping : HistoryEventKind::unitStopped, f);
        e.detail = f.unit;
        return e;
    }
    if (id == kUnitFailed) {
        if (f.unitResult != "timeout" || f.unit.empty()) return std::nullopt;
        HistoryEvent e = event(HistoryEventKind::unitStopTimedOut, f);
        e.detail = f.unit;
        return e;
    }
    if (f.identifier == "systemd-logind") {
        // "Refusing suspend operation, sleep is inhibited by UID 1000/alice, PID 4242/vlc."
        constexpr std::string_view refusing = "Refusing ";
        constexpr std::string_view inhibited = " is inhibited by ";
        if (text::startsWith(f.message, refusing)) {
            const std::size_t by = f.message.find(inhibited);
            if (by == std::string::npos) return std::nullopt;
            HistoryEvent e = event(HistoryEventKind::sleepRefused, f);
            e.holder = holderFrom(std::string_view(f.message).substr(by + inhibited.size()));
            const std::string_view head = std::string_view(f.message).substr(refusing.size(), by - refusing.size());
            const std::size_t comma = head.find(" operation, ");
            if (comma != std::string_view::npos) {
                e.detail = std::string(w::actionName(head.substr(0, comma)));
                e.holder.what = std::string(head.substr(comma + 12));
            }
            return e;
        }
        // "Delay lock is active (UID 0/root, PID 812/unattended-upgr) but inhibitor timeout is reached."
        if (text::startsWith(f.message, "Delay lock is active") && text::contains(f.message, "timeout is reached")) {
            HistoryEvent e = event(HistoryEventKind::delayLockTimeout, f);
            const std::size_t open = f.message.find('(');
            if (open != std::string::npos) e.holder = holderFrom(std::string_view(f.message).substr(open + 1));
            return e;
        }
        return std::nullopt;
    }
    if (f.transport == "kernel") {
        if (text::startsWith(f.message, "Linux version ")) return event(HistoryEventKind::bootStarted, f);
        if (isFailureLine(f.message)) {
            HistoryEvent e = event(HistoryEventKind::sleepFailed, f);
            e.detail = text::startsWith(f.message, "PM: ") ? f.message.substr(4) : f.message;
            return e;
        }
    }
    return std::nullopt;
}

}  // namespace lullwick::linuxhistory
