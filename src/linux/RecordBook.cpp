/*
 * Turns successive readings of the desktop's sleep locks into log entries for locks taken,
 * released and still held. The free observe() reduces a reading to rows and facts that share an
 * index; RecordBook compares that with the reading it holds and writes the difference to its sink.
 * begin() has to come first, as it sets the reading and the time window that later calls work
 * from. Lock changes are bounded per window and the log may refuse entries; what is missed is
 * counted, and catchUp(), which the later writing calls run first, reports the counts and then a
 * fresh snapshot.
 */
#include "linux/RecordBook.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>

#include "base/Text.h"
#include "base/Uuid.h"
#include "linux/LinuxRows.h"
#include "linux/LinuxWords.h"
#include "linux/RecordWords.h"
#include "model/ReadingChanges.h"
#include "model/RecordFormat.h"

namespace lullwick::linuxrecord {

namespace format = recordformat;
namespace words = recordwords;
using linuxdesktop::SourceId;
using linuxdesktop::SourceStatus;

// Searches in the order the fields were added, so the first of two with the same name wins. A
// field with an empty value gives an empty string, not nullopt.
std::optional<std::string> Entry::field(std::string_view name) const {
    for (const auto& [key, value] : fields) {
        if (key == name) return value;
    }
    return std::nullopt;
}

namespace {

std::string_view sourceKey(SourceId id) {
    switch (id) {
        case SourceId::logind: return format::kSourceLogind;
        case SourceId::gnomeSession: return format::kSourceGnome;
        case SourceId::kdePowerDevil: return format::kSourceKde;
    }
    // Reached only by a value outside the three cases. The switch has no default, so a compiler
    // that checks enum switches can point out an enumerator added later.
    return format::kSourceLogind;
}

// A desktop list's application: its id names a desktop entry where the reading found one.
void addApp(LockFacts& facts, const linuxdesktop::LinuxReading& reading, const std::string& app) {
    // An application without a display name in the reading leaves both fields unset; the entry
    // then identifies it by `who` alone.
    if (const auto it = reading.appDisplayNames.find(app); it != reading.appDisplayNames.end()) {
        facts.appId = app;
        facts.app = it->second;
    }
}

// `origin.index` counts within the list of `origin.source`, not across all rows, so the origin
// must come from classifying this same reading. Only logind rows carry a uid and a pid to look a
// process up by; the other two give just an application.
LockFacts factsOf(const linuxdesktop::LinuxReading& reading, const linuxdesktop::RowOrigin& origin) {
    LockFacts facts;
    facts.source = sourceKey(origin.source);
    switch (origin.source) {
        case SourceId::logind: {
            const linuxdesktop::LogindInhibitor& row = reading.logindInhibitors[origin.index];
            facts.who = row.who;
            facts.uid = row.uid;
            if (const linuxdesktop::RunningProcess* process = processOf(reading, row.pid)) {
                facts.process = process->comm;
                facts.appId = process->desktopId;
                facts.app = process->displayName;
            }
            break;
        }
        case SourceId::gnomeSession:
            facts.who = reading.gnomeInhibitors[origin.index].appId;
            addApp(facts, reading, facts.who);
            break;
        case SourceId::kdePowerDevil:
            facts.who = reading.kdeInhibitions[origin.index].app;
            addApp(facts, reading, facts.who);
            break;
    }
    return facts;
}

bool isOwnLock(const linuxdesktop::LinuxReading& reading, const linuxdesktop::RowOrigin& origin, Pid ownPid) {
    // The index is used only after the source test, since it would point into a different list for
    // a GNOME or KDE row.
    return origin.source == SourceId::logind &&
           static_cast<Pid>(reading.logindInhibitors[origin.index].pid) == ownPid;
}

// Whole microseconds since the clock's epoch, the rest cut off: 1.5 s after it gives "1500000".
std::string usec(Timestamp at) {
    return std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count());
}

// "idle system sleep and all system sleep"
std::string kindsInWords(SleepKinds kinds) {
    std::vector<std::string> names;
    for (SleepKind kind : allSleepKinds) {
        if (!kinds.has(kind)) continue;
        std::string name(kindTitle(kind));
        // Plain ASCII arithmetic, which needs a title that starts with a capital: 'I' is 73, and
        // 73 - 65 + 97 = 105 is 'i'.
        if (!name.empty()) name[0] = static_cast<char>(name[0] - 'A' + 'a');
        names.push_back(std::move(name));
    }
    std::string joined;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The last name is joined by kAnd and the earlier ones by commas: with three names, i = 1
        // adds ", " and i = 2 adds kAnd. A single name gets neither.
        if (i > 0) joined += i + 1 == names.size() ? std::string(words::kAnd) : ", ";
        joined += names[i];
    }
    return joined;
}

std::string kindKeys(SleepKinds kinds) {
    std::vector<std::string> keys;
    for (SleepKind kind : allSleepKinds) {
        if (kinds.has(kind)) keys.emplace_back(kindKey(kind));
    }
    return text::join(keys, ",");
}

std::string withReason(std::string message, const Assertion& row) {
    // A reason of nothing but white space adds no empty brackets to the message, though
    // lockEntry() still records it unchanged in kWhy.
    if (const auto reason = row.namedReason(); reason && !text::trimWhiteSpace(*reason).empty()) {
        message += std::string(words::kReasonOpen) + text::shown(text::trimWhiteSpace(*reason)) +
                   std::string(words::kReasonClose);
    }
    return message;
}

// Builds the entry for one lock; `id` picks the wording, and anything other than kReleased or
// kTaken is worded as a lock still held. A row that blocks no kind of sleep gets the wording
// without a list, because `kinds` is then empty.
Entry lockEntry(std::string_view id, const Assertion& row, const LockFacts& facts, Timestamp seenSince) {
    Entry entry{id, {}};
    const std::string holder = text::shown(row.processName());
    const std::string kinds = kindsInWords(row.blocks);
    std::string message;
    if (id == format::kReleased) {
        message = holder + std::string(words::kReleased);
    } else if (id == format::kTaken) {
        message = withReason(holder + std::string(kinds.empty() ? words::kNowHolding : words::kNowBlocking) + kinds, row);
    } else {
        message = withReason(holder + std::string(kinds.empty() ? words::kHoldsNothing : words::kHoldsBlocking) + kinds, row);
    }
    entry.add("MESSAGE", std::move(message));
    // Text taken from the lock and its holder goes through text::capped; numbers and kind keys,
    // made here, are added as they are.
    const auto add = [&entry](std::string_view name, std::string_view value) { entry.add(name, text::capped(value)); };
    add(format::kSource, facts.source);
    add(format::kHolder, row.processName());
    add(format::kWho, facts.who);
    if (const auto reason = row.namedReason()) add(format::kWhy, *reason);
    add(format::kWhat, row.type());
    if (!row.mode().empty()) add(format::kMode, row.mode());
    entry.add(format::kBlocks, kindKeys(row.blocks));
    if (row.expectedHelper) entry.add(format::kHelper, "1");
    if (facts.uid) entry.add(format::kUid, std::to_string(*facts.uid));
    if (row.pid) entry.add(format::kPid, std::to_string(*row.pid));
    if (facts.process) add(format::kProcess, *facts.process);
    if (facts.appId) add(format::kAppId, *facts.appId);
    if (facts.app) add(format::kApp, *facts.app);
    add(format::kTitle, row.title());
    // A taken entry leaves this out because its lock was first seen at that very moment.
    if (id != format::kTaken) entry.add(format::kSeenSince, usec(seenSince));
    return entry;
}

std::string lockCount(std::size_t count) {
    return count == 1 ? std::string(words::kOneLock) : std::to_string(count) + std::string(words::kLocks);
}

}  // namespace

Observation observe(const linuxdesktop::LinuxReading& reading, Pid ownPid) {
    std::vector<linuxdesktop::RowOrigin> origins;
    AssertionsSnapshot all = linuxdesktop::classifyReading(reading, origins);
    Observation observation;
    // Copied here because `all.unseen` is moved into the snapshot further down; RecordBook
    // compares this copy.
    observation.unseen = all.unseen;
    for (std::size_t i = 0; i < all.assertions.size(); ++i) {
        // Skipping before both pushes keeps `assertions` and `facts` the same length and order,
        // which RecordBook relies on when it uses one index for both.
        if (isOwnLock(reading, origins[i], ownPid)) continue;
        observation.snapshot.assertions.push_back(std::move(all.assertions[i]));
        observation.facts.push_back(factsOf(reading, origins[i]));
    }
    all.assertions.clear();
    observation.snapshot.words = all.words;
    observation.snapshot.capturedAt = all.capturedAt;
    observation.snapshot.unseen = std::move(all.unseen);
    for (const SourceStatus& status : reading.sources) {
        // Builds a signature of which sources could be read, one "key=state " piece per source.
        // RecordBook only tests it for equality, so a changed state, or even a changed order of
        // sources, leads to a new snapshot.
        observation.seen += std::string(sourceKey(status.id)) + "=" + std::to_string(static_cast<int>(status.state)) + " ";
    }
    if (reading.sessionBusError) observation.seen += "no-session-bus";
    return observation;
}

// An observation without rows. "unread" can't equal a signature made by observe(), whose pieces
// hold "=" or are "no-session-bus", so going into or out of a failure writes a snapshot instead of
// a release or a taking for each lock. Locks that come back afterwards count as first seen then.
Observation failedObservation(std::string why, Timestamp at) {
    Observation observation;
    observation.snapshot.words = &linuxWords();
    observation.snapshot.capturedAt = at;
    observation.unseen.push_back(std::move(why));
    observation.seen = "unread";
    return observation;
}

RecordBook::RecordBook(EntrySink& sink, Limits limits) : m_sink(sink), m_limits(limits) {}

void RecordBook::begin(Observation first, Moment now) {
    m_windowStart = now.steady;
    m_written = 0;
    take(std::move(first), now, /*carry=*/false);
    writeSnapshot(format::kCauseStart, now);
}

// Makes `next` the current reading, each row keeping the time it was first seen where it
// was there before.
void RecordBook::take(Observation next, Moment now, bool carry) {
    // Every row starts as first seen now; only rows paired with one in the current reading get an
    // older time below.
    std::vector<Timestamp> since(next.snapshot.assertions.size(), now.wall);
    if (carry) {
        const readingchanges::Changes changes = readingchanges::between(m_current.snapshot, next.snapshot);
        const std::set<const Assertion*> released(changes.released.begin(), changes.released.end());
        const std::set<const Assertion*> added(changes.added.begin(), changes.added.end());
        // `between` pairs the first rows of an identity in each reading, in order.
        std::map<std::string, std::deque<Timestamp>> kept;
        for (std::size_t i = 0; i < m_current.snapshot.assertions.size(); ++i) {
            const Assertion& row = m_current.snapshot.assertions[i];
            if (!released.count(&row)) kept[readingchanges::rowIdentity(row)].push_back(m_since[i]);
        }
        for (std::size_t i = 0; i < next.snapshot.assertions.size(); ++i) {
            const Assertion& row = next.snapshot.assertions[i];
            if (added.count(&row)) continue;
            // Rows of equal identity take their times oldest place first. If two such locks were
            // seen since 10:00 and 10:05 and one goes, the second is the released one and the row
            // that stays keeps 10:00.
            std::deque<Timestamp>& times = kept[readingchanges::rowIdentity(row)];
            if (!times.empty()) {
                since[i] = times.front();
                times.pop_front();
            }
        }
    }
    // Has to come after the pairing: `released` and `added` point at rows inside both readings.
    m_current = std::move(next);
    m_since = std::move(since);
}

void RecordBook::observe(Observation next, Moment now) {
    // Runs before the new reading is taken, so a summary's snapshot shows the locks as last
    // recorded and the changes found below follow on from it.
    catchUp(now);
    // When the readable sources differ, a missing row may only mean that its source wasn't read. A
    // snapshot states what is known without calling such locks released.
    if (next.seen != m_current.seen || next.unseen != m_current.unseen) {
        take(std::move(next), now, /*carry=*/true);
        writeSnapshot(format::kCauseSeen, now);
        return;
    }
    // The entries are made before the reading replaces the current one: a released row
    // lives in the current reading.
    const readingchanges::Changes changes = readingchanges::between(m_current.snapshot, next.snapshot);
    if (changes.empty()) return;
    std::vector<std::pair<Entry, bool>> entries;  // and whether it is a lock taken
    for (const Assertion* row : changes.released) {
        // `row` points into the vector itself, so the distance from its start is the index shared
        // with `facts` and `m_since`.
        const std::size_t i = static_cast<std::size_t>(row - m_current.snapshot.assertions.data());
        entries.emplace_back(lockEntry(format::kReleased, *row, m_current.facts[i], m_since[i]), false);
    }
    for (const Assertion* row : changes.added) {
        const std::size_t i = static_cast<std::size_t>(row - next.snapshot.assertions.data());
        entries.emplace_back(lockEntry(format::kTaken, *row, next.facts[i], now.wall), true);
    }
    take(std::move(next), now, /*carry=*/true);
    for (const auto& [entry, taken] : entries) {
        // put() doesn't count what it turns away, so each caller adds to the counter that the next
        // summary will report.
        if (!put(entry, Kind::change, now)) ++(taken ? m_skippedTaken : m_skippedReleased);
    }
}

// `now` is the reading and `at` the time. The sleep entry is written after the snapshot and shares
// its id, so the locks held at that point can be found from it.
void RecordBook::beforeSleep(Observation now, Entry sleep, Moment at) {
    catchUp(at);
    take(std::move(now), at, /*carry=*/true);
    writeSnapshot(format::kCauseSleep, at, &sleep);
}

void RecordBook::note(const Entry& entry, Moment now) {
    catchUp(now);
    if (!put(entry, Kind::other, now)) ++m_skippedOther;
}

void RecordBook::end(Moment now) {
    // One last try even while the log refuses: the stop is worth saying.
    m_retryAt = now.steady;
    catchUp(now);
    Entry stopped{format::kStopped, {}};
    stopped.add("MESSAGE", std::string(words::kStopped));
    stopped.add(format::kHeldCount, std::to_string(m_current.snapshot.assertions.size()));
    // The result is ignored: no later summary is expected to report a missed stop. As Kind::other
    // it is tried even when the window is full.
    put(stopped, Kind::other, now);
}

void RecordBook::tick(Moment now) { catchUp(now); }

std::optional<std::chrono::steady_clock::time_point> RecordBook::nextTick() const {
    // A refusal goes first because catchUp() starts no new window while one lasts; the retry time
    // is what matters then.
    if (m_refused) return m_retryAt;
    if (flooded()) return m_windowStart + m_limits.window;
    return std::nullopt;
}

// The pointers lead into the current reading and stop being valid once another one is taken.
std::vector<HeldLock> RecordBook::held() const {
    std::vector<HeldLock> locks;
    for (std::size_t i = 0; i < m_current.snapshot.assertions.size(); ++i) {
        locks.push_back({&m_current.snapshot.assertions[i], &m_current.facts[i], m_since[i]});
    }
    return locks;
}

// A new window once the last has passed; and what was not written one by one (a flood, a
// log that refused) summarised, then a snapshot, as soon as the log takes entries.
void RecordBook::catchUp(Moment now) {
    if (m_refused && now.steady < m_retryAt) return;
    // A window starts at the first call after the old one has run out, not at fixed steps: with 60
    // s windows, one begun at 0 and next checked at 150 starts again at 150.
    if (!m_refused && now.steady >= m_windowStart + m_limits.window) {
        m_windowStart = now.steady;
        m_written = 0;
    }
    if (!flooded() && !m_refused) return;
    // m_written is zero only until something is written in a window, so this lets a flood through
    // right after the reset above.
    if (!m_refused && m_written > 0) return;  // a flood is summarised when a window begins
    const bool wasRefused = m_refused.has_value();
    Entry summary{format::kNotWritten, {}};
    std::string counts = std::to_string(m_skippedTaken) + std::string(words::kTakenCount) +
                         std::to_string(m_skippedReleased) + std::string(words::kReleasedCount) +
                         std::to_string(m_skippedOther) + std::string(words::kOtherCount);
    summary.add("MESSAGE", std::string(wasRefused ? words::kNotWrittenRefused : words::kNotWrittenFlood) + counts +
                               std::string(words::kNotWrittenTail));
    summary.add(format::kCause, std::string(wasRefused ? format::kCauseRefused : format::kCauseFlood));
    summary.add(format::kNotWrittenTaken, std::to_string(m_skippedTaken));
    summary.add(format::kNotWrittenReleased, std::to_string(m_skippedReleased));
    summary.add(format::kNotWrittenOther, std::to_string(m_skippedOther));
    summary.add(format::kFrom, usec(m_gapFrom));
    summary.add(format::kUntil, usec(now.wall));
    // A log that still refuses leaves the counts as they are, for the next try.
    if (const int r = m_sink.write(summary); r < 0) {
        m_refused = text::systemErrorMessage(-r);
        // After a first refusal in put(), each refused summary doubles the wait up to `retryMost`:
        // a first wait of 5 s becomes 10 s, then 20 s.
        m_retryDelay = std::min(m_retryDelay * 2, m_limits.retryMost);
        m_retryAt = now.steady + m_retryDelay;
        return;
    }
    // The window was not moved on during the refusal, so it starts here, giving the snapshot below
    // a full allowance less the summary.
    if (wasRefused) {
        m_windowStart = now.steady;
        m_written = 0;
    }
    ++m_written;
    // The refusal must be cleared before writeSnapshot(), or put() would turn the snapshot away.
    // The counters are zeroed first too, so that anything the snapshot misses is counted anew.
    m_refused.reset();
    m_retryDelay = std::chrono::milliseconds(0);
    m_skippedTaken = m_skippedReleased = m_skippedOther = 0;
    writeSnapshot(format::kCauseGap, now);
}

// Writes one entry within the bounds. False when it was not written (then counted by the
// caller): the window is full for a change, or the log refused it.
bool RecordBook::put(const Entry& entry, Kind kind, Moment now) {
    const bool wasWriting = !flooded() && !m_refused;
    // Only changes are held to the window's limit. With a limit of 3 and 3 written, a fourth
    // change is turned away, while a snapshot or note still goes out and raises m_written to 4.
    if (m_refused || (kind == Kind::change && (flooded() || m_written >= m_limits.entriesPerWindow))) {
        // Only the first miss sets the start of the gap; later ones leave it, so the summary
        // covers the whole stretch.
        if (wasWriting) m_gapFrom = now.wall;
        return false;
    }
    if (const int r = m_sink.write(entry); r < 0) {
        // A refusal during a flood keeps the flood's earlier start.
        if (!flooded()) m_gapFrom = now.wall;
        m_refused = text::systemErrorMessage(-r);
        m_retryDelay = m_limits.retryFirst;
        m_retryAt = now.steady + m_retryDelay;
        return false;
    }
    ++m_written;
    return true;
}

void RecordBook::writeSnapshot(std::string_view cause, Moment now, Entry* sleep) {
    const std::vector<Assertion>& rows = m_current.snapshot.assertions;
    // 32 hex digits, as journalctl writes an id.
    std::string id = Uuid::random().toString();
    id.erase(std::remove(id.begin(), id.end(), '-'), id.end());
    // The locks listed are those the window still has room for, up to `heldListed`.
    const int room = std::max(0, m_limits.entriesPerWindow - m_written - 1 - (sleep ? 1 : 0));
    const std::size_t listed = std::min({rows.size(), static_cast<std::size_t>(m_limits.heldListed),
                                         static_cast<std::size_t>(room)});
    Entry header{format::kSnapshot, {}};
    std::string_view lead = words::kSnapshotStart;
    if (cause == format::kCauseSleep) lead = words::kSnapshotSleep;
    if (cause == format::kCauseGap) lead = words::kSnapshotGap;
    if (cause == format::kCauseSeen) lead = words::kSnapshotSeen;
    std::string message = std::string(lead) + lockCount(rows.size()) + std::string(words::kLocksHeld);
    if (!m_current.unseen.empty()) message += std::string(words::kNotReadPrefix) + text::join(m_current.unseen, "; ");
    header.add("MESSAGE", text::shown(message));
    header.add(format::kCause, std::string(cause));
    header.add(format::kSnapshotId, id);
    header.add(format::kHeldCount, std::to_string(rows.size()));
    if (listed < rows.size()) header.add(format::kHeldNotListed, std::to_string(rows.size() - listed));
    for (const std::string& unseen : m_current.unseen) header.add(format::kUnseen, text::capped(unseen));
    // The header fails only when the log refuses, so the locks are not tried. The sleep entry is
    // turned away as well, and going through put() gets it counted.
    if (!put(header, Kind::other, now)) {
        ++m_skippedOther;
        if (sleep && !put(*sleep, Kind::other, now)) ++m_skippedOther;
        return;
    }
    for (std::size_t i = 0; i < listed; ++i) {
        Entry held = lockEntry(format::kHeld, rows[i], m_current.facts[i], m_since[i]);
        held.add(format::kSnapshotId, id);
        if (!put(held, Kind::other, now)) ++m_skippedOther;
    }
    if (sleep) {
        sleep->add(format::kSnapshotId, id);
        if (!put(*sleep, Kind::other, now)) ++m_skippedOther;
    }
}

// Cuts off rather than rounds, and names at most two units: 7384 s is 2 h 3 min 4 s and gives
// hours and minutes only, while 3605 s gives just the hour.
std::string durationWords(std::chrono::microseconds duration) {
    using namespace std::chrono;
    const long long total = duration_cast<seconds>(duration).count();
    if (total < 10) {
        // Below ten seconds one decimal is kept unless it is zero: 9960 ms is 99 tenths and gives
        // 9.9, 3000 ms gives 3.
        const long long tenths = duration_cast<milliseconds>(duration).count() / 100;
        return std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "") +
               std::string(words::kSeconds);
    }
    const long long h = total / 3600;
    const long long m = total % 3600 / 60;
    const long long s = total % 60;
    if (h > 0) return std::to_string(h) + std::string(words::kHours) + (m ? " " + std::to_string(m) + std::string(words::kMinutes) : "");
    if (m > 0) return std::to_string(m) + std::string(words::kMinutes) + (s ? " " + std::to_string(s) + std::string(words::kSeconds) : "");
    return std::to_string(s) + std::string(words::kSeconds);
}

}  // namespace lullwick::linuxrecord
