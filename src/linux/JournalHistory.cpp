#include "linux/JournalHistory.h"

#include <unistd.h>

#include <systemd/sd-journal.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "base/Text.h"
#include "linux/HistoryWords.h"
#include "model/RecordFormat.h"

// The journal read through sd-journal: opened as asked, only the entries that matter
// visited in the span, each machine and the ends of its boots found.
namespace lullwick::linuxhistory {

namespace {

namespace w = words;
namespace rf = recordformat;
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
    addKernelCauses(reading, currentBoot(m_options), m_options);
    return reading;
}

}  // namespace lullwick::linuxhistory
