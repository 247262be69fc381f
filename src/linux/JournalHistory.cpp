#include "linux/JournalHistory.h"

#include <unistd.h>

#include <systemd/sd-journal.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "base/Text.h"
#include "linux/HistoryWords.h"
#include "model/RecordFormat.h"

namespace lullwick::linuxhistory {

namespace {

namespace w = words;

using Micros = std::chrono::microseconds;

Timestamp fromMicros(std::uint64_t usec) {
    return Timestamp(std::chrono::duration_cast<Timestamp::duration>(Micros(static_cast<std::int64_t>(usec))));
}

std::uint64_t toMicros(Timestamp t) {
    const auto us = std::chrono::duration_cast<Micros>(t.time_since_epoch()).count();
    return us < 0 ? 0 : static_cast<std::uint64_t>(us);
}

struct JournalCloser {
    void operator()(sd_journal* j) const { sd_journal_close(j); }
};
using Journal = std::unique_ptr<sd_journal, JournalCloser>;

std::string field(sd_journal* j, const char* name) {
    const void* data = nullptr;
    std::size_t length = 0;
    if (sd_journal_get_data(j, name, &data, &length) < 0) return {};
    const std::string_view entry(static_cast<const char*>(data), length);
    const std::size_t skip = std::strlen(name) + 1;  // "NAME="
    return entry.size() < skip ? std::string() : std::string(entry.substr(skip));
}

void addMatch(sd_journal* j, std::string_view name, std::string_view value) {
    std::string term(name);
    term += '=';
    term += value;
    sd_journal_add_match(j, term.data(), term.size());
}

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

namespace rf = recordformat;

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

namespace {

constexpr std::array<std::string_view, 20> kMatchedIds{
    kSleepStart,   kSleepStop,    kShutdown,    kScheduled,     kLidOpened,      kLidClosed,   kPowerKey,
    kSuspendKey,   kHibernateKey, kUnitStopping, kUnitStopped,  kUnitFailed,     rf::kSnapshot, rf::kHeld,
    rf::kTaken,    rf::kReleased, rf::kSleep,   rf::kWake,      rf::kNotWritten, rf::kStopped};

// Every entry the history may need, and none of the rest: the ids above, logind's own
// lines (the refusals have no id) and the kernel's.
void addHistoryMatches(sd_journal* j, const std::string& boot) {
    for (std::string_view id : kMatchedIds) addMatch(j, "MESSAGE_ID", id);
    sd_journal_add_disjunction(j);
    addMatch(j, "SYSLOG_IDENTIFIER", "systemd-logind");
    sd_journal_add_disjunction(j);
    addMatch(j, "_TRANSPORT", "kernel");
    if (!boot.empty()) {
        sd_journal_add_conjunction(j);
        addMatch(j, "_BOOT_ID", boot);
    }
}

std::optional<Timestamp> realtime(sd_journal* j) {
    std::uint64_t usec = 0;
    if (sd_journal_get_realtime_usec(j, &usec) < 0) return std::nullopt;
    return fromMicros(usec);
}

// The first or last entry that the current matches let through.
std::optional<Timestamp> edge(sd_journal* j, bool last) {
    if ((last ? sd_journal_seek_tail(j) : sd_journal_seek_head(j)) < 0) return std::nullopt;
    if ((last ? sd_journal_previous(j) : sd_journal_next(j)) <= 0) return std::nullopt;
    return realtime(j);
}

std::string readSmallFile(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return std::string(text::trimWhiteSpace(line));
}

// The name /proc/interrupts gives an IRQ: the last column of its line.
std::string irqName(const std::string& procRoot, std::string_view irq) {
    std::ifstream in(procRoot + "/interrupts");
    std::string line;
    while (std::getline(in, line)) {
        const std::string_view trimmed = text::trimWhiteSpace(line);
        const std::size_t colon = trimmed.find(':');
        if (colon == std::string_view::npos || trimmed.substr(0, colon) != irq) continue;
        const std::vector<std::string_view> columns = text::splitOnSpaces(trimmed.substr(colon + 1));
        return columns.empty() ? std::string() : std::string(columns.back());
    }
    return {};
}

class Reader {
public:
    Reader(sd_journal* j, const HistoryQuery& query) : m_j(j), m_query(query) {}

    HistoryReading read() {
        HistoryReading reading;
        reading.words = &w::historyWords();
        reading.to = m_query.until.value_or(m_query.now);
        std::string boot;
        if (m_query.currentBoot) boot = latestBoot();
        if (m_query.since) {
            reading.from = *m_query.since;
        } else if (!boot.empty()) {
            sd_journal_flush_matches(m_j);
            addMatch(m_j, "_BOOT_ID", boot);
            reading.from = edge(m_j, false).value_or(reading.to - std::chrono::hours(24));
        } else {
            reading.from = reading.to - std::chrono::hours(24);
            reading.defaultSpan = true;
        }

        sd_journal_flush_matches(m_j);
        addHistoryMatches(m_j, boot);
        sd_journal_seek_realtime_usec(m_j, toMicros(reading.from));
        const std::uint64_t until = toMicros(reading.to);
        JournalFields f;
        while (sd_journal_next(m_j) > 0) {
            std::uint64_t usec = 0;
            if (sd_journal_get_realtime_usec(m_j, &usec) < 0) continue;
            if (usec > until) break;
            f.messageId = field(m_j, "MESSAGE_ID");
            f.message = field(m_j, "MESSAGE");
            f.identifier = f.messageId.empty() ? field(m_j, "SYSLOG_IDENTIFIER") : std::string();
            f.transport = f.messageId.empty() ? field(m_j, "_TRANSPORT") : std::string();
            const bool sleepId = f.messageId == kSleepStart || f.messageId == kSleepStop;
            f.sleep = sleepId ? field(m_j, "SLEEP") : std::string();
            f.priority = f.messageId == kSleepStop ? field(m_j, "PRIORITY") : std::string();
            f.errnoValue = f.messageId == kSleepStop ? field(m_j, "ERRNO") : std::string();
            f.shutdown = f.messageId == kShutdown ? field(m_j, "SHUTDOWN") : std::string();
            f.action = f.messageId == kScheduled ? field(m_j, "ACTION") : std::string();
            const bool unitId = f.messageId == kUnitStopping || f.messageId == kUnitStopped || f.messageId == kUnitFailed;
            f.unit = unitId ? field(m_j, "UNIT") : std::string();
            f.unitResult = f.messageId == kUnitFailed ? field(m_j, "UNIT_RESULT") : std::string();
            if (isRecordEntry(f.messageId)) {
                reading.recordKept = true;
                readRecordFields(f);
            }
            std::optional<HistoryEvent> e = eventOf(f);
            if (!e) continue;
            e->at = fromMicros(usec);
            // The evidence as journalctl shows a line: who wrote it, then what.
            if (e->message.empty()) e->message = f.messageId;
            const std::string who = f.transport == "kernel" ? "kernel" : field(m_j, "SYSLOG_IDENTIFIER");
            const std::string pid = f.transport == "kernel" ? std::string() : field(m_j, "_PID");
            e->message = (who.empty() ? std::string("?") : who) + (pid.empty() ? "" : "[" + pid + "]") + ": " + e->message;
            e->host = field(m_j, "_MACHINE_ID");
            e->boot = field(m_j, "_BOOT_ID");
            if (m_hostNames.find(e->host) == m_hostNames.end()) m_hostNames[e->host] = field(m_j, "_HOSTNAME");
            reading.events.push_back(std::move(*e));
        }
        lendWakeCauses(reading.events);
        reading.hosts = hosts(reading);
        return reading;
    }

private:
    void readRecordFields(JournalFields& f) {
        const auto get = [this](std::string_view name) { return field(m_j, std::string(name).c_str()); };
        f.recordHolder = get(rf::kHolder);
        f.recordProcess = get(rf::kProcess);
        f.recordWhy = get(rf::kWhy);
        f.recordWhat = get(rf::kWhat);
        f.recordBlocks = get(rf::kBlocks);
        f.recordHelper = get(rf::kHelper);
        f.recordSource = get(rf::kSource);
        f.recordWho = get(rf::kWho);
        f.recordPid = get(rf::kPid);
        f.recordUid = get(rf::kUid);
        f.recordSeenSince = get(rf::kSeenSince);
        f.recordWokenBy = get(rf::kWokenBy);
        f.recordIrq = get(rf::kWakeupIrq);
        f.recordIrqName = get(rf::kWakeupIrqName);
    }

    // The record's wake lends its cause to systemd-sleep's wake of the same moment, and
    // goes: one wake is one wake.
    static void lendWakeCauses(std::vector<HistoryEvent>& events) {
        std::vector<HistoryEvent> kept;
        for (HistoryEvent& e : events) {
            if (e.kind != HistoryEventKind::wokeUp || e.lockId != rf::kWake) {
                kept.push_back(std::move(e));
                continue;
            }
            for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
                if (e.at - it->at > std::chrono::minutes(1)) break;
                if (it->kind == HistoryEventKind::wokeUp && it->host == e.host) {
                    if (it->detail.empty()) it->detail = e.detail;
                    break;
                }
            }
        }
        events = std::move(kept);
    }

    std::string latestBoot() {
        sd_journal_flush_matches(m_j);
        if (sd_journal_seek_tail(m_j) < 0 || sd_journal_previous(m_j) <= 0) return {};
        return field(m_j, "_BOOT_ID");
    }

    std::vector<HistoryHost> hosts(const HistoryReading& reading) {
        std::set<std::string> ids;
        sd_journal_flush_matches(m_j);
        if (sd_journal_query_unique(m_j, "_MACHINE_ID") >= 0) {
            const void* data = nullptr;
            std::size_t length = 0;
            SD_JOURNAL_FOREACH_UNIQUE(m_j, data, length) {
                const std::string_view entry(static_cast<const char*>(data), length);
                ids.insert(std::string(entry.substr(std::strlen("_MACHINE_ID="))));
            }
        }
        for (const HistoryEvent& e : reading.events) ids.insert(e.host);
        std::vector<HistoryHost> out;
        for (const std::string& id : ids) {
            HistoryHost host;
            host.id = id;
            sd_journal_flush_matches(m_j);
            if (!id.empty()) addMatch(m_j, "_MACHINE_ID", id);
            host.firstEntry = edge(m_j, false);
            host.lastEntry = edge(m_j, true);
            const auto named = m_hostNames.find(id);
            host.name = named != m_hostNames.end() && !named->second.empty() ? named->second : field(m_j, "_HOSTNAME");
            host.bootEnds = bootEnds(reading, id);
            out.push_back(std::move(host));
        }
        return out;
    }

    // The last entry of each boot that shut down or was followed by another: when the
    // machine went off.
    std::vector<std::pair<std::string, Timestamp>> bootEnds(const HistoryReading& reading, const std::string& host) {
        std::vector<std::string> boots;
        std::set<std::string> shutDown;
        for (const HistoryEvent& e : reading.events) {
            if (e.host != host || e.boot.empty()) continue;
            if (boots.empty() || boots.back() != e.boot) {
                if (std::find(boots.begin(), boots.end(), e.boot) == boots.end()) boots.push_back(e.boot);
            }
            if (e.kind == HistoryEventKind::shutdownStarted) shutDown.insert(e.boot);
        }
        std::vector<std::pair<std::string, Timestamp>> ends;
        for (std::size_t i = 0; i < boots.size(); ++i) {
            if (i + 1 == boots.size() && shutDown.count(boots[i]) == 0) continue;
            sd_journal_flush_matches(m_j);
            addMatch(m_j, "_BOOT_ID", boots[i]);
            if (const std::optional<Timestamp> end = edge(m_j, true)) ends.emplace_back(boots[i], *end);
        }
        return ends;
    }

    sd_journal* m_j;
    const HistoryQuery& m_query;
    std::map<std::string, std::string> m_hostNames;
};

}  // namespace

void addKernelCauses(HistoryReading& reading, const std::string& boot, const JournalHistoryOptions& options) {
    HistoryEvent* lastWake = nullptr;
    HistoryEvent* lastFailure = nullptr;
    for (HistoryEvent& e : reading.events) {
        if (e.boot != boot) continue;
        if (e.kind == HistoryEventKind::wokeUp) lastWake = &e;
        if (e.kind == HistoryEventKind::sleepFailed) lastFailure = &e;
    }
    const std::string irq = readSmallFile(options.sysRoot + "/power/pm_wakeup_irq");
    if (lastWake != nullptr && lastWake->detail.empty() && !irq.empty()) {
        lastWake->detail = w::wakeIrq(irq, irqName(options.procRoot, irq));
    }
    const std::string device = readSmallFile(options.sysRoot + "/power/suspend_stats/last_failed_dev");
    if (lastFailure != nullptr && !device.empty() && !text::contains(lastFailure->detail, device)) {
        lastFailure->detail += (lastFailure->detail.empty() ? "" : "; ") + std::string(w::kFailedDevicePrefix) + device;
    }
}

JournalHistorySource::JournalHistorySource(JournalHistoryOptions options) : m_options(std::move(options)) {}

const HistoryWords& JournalHistorySource::words() const { return w::historyWords(); }

Result<HistoryReading, HistoryError> JournalHistorySource::read(const HistoryQuery& query) const {
    sd_journal* raw = nullptr;
    int r = 0;
    std::string source;
    if (!query.file.empty()) {
        const char* paths[] = {query.file.c_str(), nullptr};
        r = sd_journal_open_files(&raw, paths, 0);
        source = std::string(text::baseName(query.file));
    } else if (!query.directory.empty()) {
        r = sd_journal_open_directory(&raw, query.directory.c_str(), 0);
        source = query.directory;
    } else {
        r = sd_journal_open(&raw, SD_JOURNAL_LOCAL_ONLY);
        source = std::string(w::kLocalJournal);
    }
    if (r < 0) return HistoryError{std::string(w::kCannotOpen) + text::systemErrorMessage(-r)};
    const Journal journal(raw);

    HistoryReading reading = Reader(raw, query).read();
    reading.sourceName = source;
    const bool local = query.file.empty() && query.directory.empty();
    if (!local) return reading;

    // The system's part of the local journal is closed to most users.
    if (::geteuid() != 0) {
        sd_journal_flush_matches(raw);
        addMatch(raw, "_TRANSPORT", "kernel");
        if (!edge(raw, false)) reading.notes.emplace_back(w::kSystemPartHidden);
    }
    // The kernel keeps the last wake's IRQ and the last failed device: they belong to
    // the latest of each in the current boot, and only when the span reaches now.
    if (query.until) return reading;
    std::string boot = readSmallFile(m_options.procRoot + "/sys/kernel/random/boot_id");
    boot.erase(std::remove(boot.begin(), boot.end(), '-'), boot.end());
    addKernelCauses(reading, boot, m_options);
    return reading;
}

}  // namespace lullwick::linuxhistory
