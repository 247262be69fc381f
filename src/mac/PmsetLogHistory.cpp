#include "mac/PmsetLogHistory.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "base/SavedFile.h"
#include "base/Text.h"
#include "mac/AssertionKind.h"
#include "mac/MacHistoryWords.h"

namespace lullwick {

namespace {

namespace w = machistory::words;

std::optional<int> digits(std::string_view s, std::size_t at, std::size_t count) {
    if (at + count > s.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        value = value * 10 + (s[i] - '0');
    }
    return value;
}

// "2025-02-07 07:00:05 -0500": the local time and its offset.
constexpr std::size_t kStampSize = 25;

std::optional<Timestamp> stampOf(std::string_view line) {
    if (line.size() < kStampSize + 1 || line[4] != '-' || line[7] != '-' || line[10] != ' ' || line[13] != ':' ||
        line[16] != ':' || line[19] != ' ' || (line[20] != '+' && line[20] != '-') || line[kStampSize] != ' ') {
        return std::nullopt;
    }
    const auto year = digits(line, 0, 4), month = digits(line, 5, 2), day = digits(line, 8, 2);
    const auto hour = digits(line, 11, 2), minute = digits(line, 14, 2), second = digits(line, 17, 2);
    const auto zoneHours = digits(line, 21, 2), zoneMinutes = digits(line, 23, 2);
    if (!year || !month || !day || !hour || !minute || !second || !zoneHours || !zoneMinutes) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                                           std::chrono::day(static_cast<unsigned>(*day))};
    if (!date.ok() || *year < 1970 || *year > 2200 || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
    std::chrono::minutes offset = std::chrono::hours(*zoneHours) + std::chrono::minutes(*zoneMinutes);
    if (line[20] == '-') offset = -offset;
    const auto local = std::chrono::sys_days(date) + std::chrono::hours(*hour) + std::chrono::minutes(*minute) +
                       std::chrono::seconds(*second);
    return std::chrono::time_point_cast<Timestamp::duration>(local - offset);
}

struct Line {
    Timestamp at;
    std::string_view type;
    std::string_view message;
    std::string_view whole;
};

// The type column, then the message up to the next column. A copy that lost its tabs
// has the type and the message apart by two spaces or more.
std::optional<Line> lineOf(std::string_view raw) {
    const std::optional<Timestamp> at = stampOf(raw);
    if (!at) return std::nullopt;
    std::string_view rest = raw.substr(kStampSize + 1);
    Line line{*at, {}, {}, {}};
    const std::size_t tab = rest.find('\t');
    if (tab != std::string_view::npos) {
        line.type = text::trimWhiteSpace(rest.substr(0, tab));
        std::string_view message = rest.substr(tab + 1);
        const std::size_t next = message.find('\t');
        if (next != std::string_view::npos) message = message.substr(0, next);
        line.message = text::trimWhiteSpace(message);
    } else {
        const std::size_t gap = rest.find("  ");
        if (gap == std::string_view::npos) return std::nullopt;
        line.type = rest.substr(0, gap);
        line.message = text::trimWhiteSpace(rest.substr(gap));
    }
    return line;
}

// The evidence of a line: its time, type and message, without the padding and the
// columns after the message.
std::string evidenceOf(std::string_view raw, const Line& l) {
    std::string shown(raw.substr(0, kStampSize));
    shown += ' ';
    shown += l.type;
    shown += ": ";
    shown += l.message;
    return shown;
}

std::string_view between(std::string_view s, std::string_view open, std::string_view close) {
    const std::size_t a = s.find(open);
    if (a == std::string_view::npos) return {};
    const std::size_t from = a + open.size();
    const std::size_t b = s.find(close, from);
    return b == std::string_view::npos ? s.substr(from) : s.substr(from, b - from);
}

// What follows "due to ", up to the battery's state and the trailing duration.
std::string wakeReasonOf(std::string_view message) {
    const std::size_t due = message.find("due to ");
    if (due == std::string_view::npos) return {};
    std::string_view reason = message.substr(due + 7);
    const std::size_t using_ = reason.find(" Using ");
    if (using_ != std::string_view::npos) reason = reason.substr(0, using_);
    reason = text::trimWhiteSpace(reason);
    // "… 45 secs" at the end, where no Using part came before it.
    if (text::endsWith(reason, " secs")) {
        const std::size_t space = reason.rfind(' ', reason.size() - 6);
        if (space != std::string_view::npos && text::parseInt64(reason.substr(space + 1, reason.size() - 6 - space))) {
            reason = text::trimWhiteSpace(reason.substr(0, space));
        }
    }
    while (!reason.empty() && reason.back() == '/') reason.remove_suffix(1);
    return std::string(reason);
}

// "PID 445(mDNSResponder) Released MaintenanceWake "mDNSResponder:maintenance" 00:00:00  id:0x0xd000081bd [System: …]"
struct AssertionLine {
    Pid pid = 0;
    std::string process;
    std::string action;
    std::string type;
    std::string name;
    std::chrono::seconds age{0};
    std::string id;
};

std::optional<AssertionLine> assertionOf(std::string_view message) {
    if (!text::startsWith(message, "PID ")) return std::nullopt;
    AssertionLine a;
    std::string_view rest = message.substr(4);
    const std::size_t open = rest.find('(');
    const std::size_t close = rest.find(") ");
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
    const auto pid = text::parseInt64(rest.substr(0, open));
    if (!pid) return std::nullopt;
    a.pid = *pid;
    a.process = std::string(rest.substr(open + 1, close - open - 1));
    rest = rest.substr(close + 2);
    const std::vector<std::string_view> words = text::splitOnSpaces(rest.substr(0, rest.find('"')));
    if (words.size() < 2) return std::nullopt;
    a.action = std::string(words[0]);
    a.type = std::string(words[1]);
    const std::size_t q1 = rest.find('"');
    const std::size_t q2 = q1 == std::string_view::npos ? q1 : rest.find('"', q1 + 1);
    std::string_view after = rest;
    if (q2 != std::string_view::npos) {
        a.name = std::string(rest.substr(q1 + 1, q2 - q1 - 1));
        after = rest.substr(q2 + 1);
    }
    for (std::string_view word : text::splitOnSpaces(after)) {
        if (word.size() == 8 && word[2] == ':' && word[5] == ':') {
            const auto h = digits(word, 0, 2), m = digits(word, 3, 2), s = digits(word, 6, 2);
            if (h && m && s) a.age = std::chrono::seconds(*h * 3600 + *m * 60 + *s);
        } else if (text::startsWith(word, "id:")) {
            a.id = std::string(word.substr(3));
        }
    }
    if (a.id.empty()) a.id = std::to_string(a.pid) + "/" + a.type + "/" + a.name;
    return a;
}

bool blocksSystemSleep(const AssertionLine& a) {
    // powerd holds this exactly while the display is on: someone is at the Mac.
    if (a.name == "Powerd - Prevent sleep while display is on") return false;
    const AssertionKind kind(a.type);
    return kind.blocks(SleepKind::idleSystem) || kind.blocks(SleepKind::system);
}

HistoryHolder holderOf(const AssertionLine& a) {
    HistoryHolder holder;
    holder.pid = a.pid;
    holder.process = a.process;
    holder.what = a.type;
    holder.why = a.name;
    return holder;
}

class Parser {
public:
    explicit Parser(HistoryReading& reading) : m_reading(reading) {}

    void line(const Line& l) {
        if (!m_first) m_first = l.at;
        m_last = l.at;
        if (m_darkEntry && (l.at != m_darkEntry->at || l.type != "Assertions")) flushDarkEntry();
        if (l.type == "Sleep") {
            sleep(l);
        } else if (l.type == "Wake") {
            add(HistoryEventKind::wokeUp, l).detail = wakeReasonOf(l.message);
        } else if (l.type == "DarkWake") {
            add(HistoryEventKind::darkWake, l).detail = wakeReasonOf(l.message);
        } else if (l.type == "Assertions") {
            assertion(l);
        } else if (l.type == "Start") {
            add(HistoryEventKind::bootStarted, l);
        } else if (l.type == "Failure" || l.type == "Sleep Failure") {
            add(HistoryEventKind::sleepFailed, l).detail = std::string(l.message);
        }
    }

    void finish() {
        flushDarkEntry();
        std::stable_sort(m_reading.events.begin(), m_reading.events.end(),
                         [](const HistoryEvent& a, const HistoryEvent& b) { return a.at < b.at; });
        HistoryHost host;
        host.firstEntry = m_first;
        host.lastEntry = m_last;
        m_reading.hosts.push_back(std::move(host));
    }

private:
    HistoryEvent& add(HistoryEventKind kind, const Line& l) {
        HistoryEvent e;
        e.kind = kind;
        e.at = l.at;
        e.message = std::string(l.whole);
        m_reading.events.push_back(std::move(e));
        return m_reading.events.back();
    }

    // What asked it to sleep, by the reason powerd gives.
    void triggerOf(const Line& l, std::string_view reason) {
        if (reason == "Clamshell Sleep") {
            add(HistoryEventKind::lidClosed, l);
        } else if (reason == "Idle Sleep") {
            add(HistoryEventKind::idleReached, l);
        } else {
            add(HistoryEventKind::sleepRequested, l).detail = std::string(reason);
        }
    }

    void sleep(const Line& l) {
        const std::string_view reason = between(l.message, "due to '", "'");
        if (text::startsWith(l.message, "Entering DarkWake state")) {
            // Asked to sleep, it went dark instead: something held system sleep off. The
            // Summary lines of the same second say who.
            m_darkEntry = DarkEntry{l.at, std::string(reason), std::string(l.whole), {}, {}};
            return;
        }
        if (!text::startsWith(l.message, "Entering Sleep")) return;
        if (reason == "Clamshell Sleep") add(HistoryEventKind::lidClosed, l);
        add(HistoryEventKind::sleepStarted, l).detail = std::string(reason);
    }

    void flushDarkEntry() {
        if (!m_darkEntry) return;
        const DarkEntry entry = std::move(*m_darkEntry);
        m_darkEntry.reset();
        const Line l{entry.at, "Sleep", entry.reason, entry.message};
        triggerOf(l, entry.reason);
        HistoryEvent& refused = add(HistoryEventKind::sleepRefused, l);
        refused.detail = entry.reason;
        if (entry.holder) {
            refused.holder = *entry.holder;
            refused.message = entry.holderLine;
        }
    }

    void assertion(const Line& l) {
        const std::optional<AssertionLine> a = assertionOf(l.message);
        if (!a) return;
        if (a->action == "Summary") {
            if (m_darkEntry && !m_darkEntry->holder && AssertionKind(a->type).preventsAllSleep()) {
                m_darkEntry->holder = holderOf(*a);
                m_darkEntry->holderLine = std::string(l.whole);
            }
            return;
        }
        const bool taken = a->action == "Created";
        const bool released = a->action == "Released" || a->action == "TimedOut" || a->action == "ClientDied";
        if (!taken && !released) return;
        if (released && m_open.count(a->id) == 0) {
            // Created before the log begins: its age says when.
            HistoryEvent& before = add(HistoryEventKind::lockTaken, l);
            before.at = l.at - a->age;
            before.message.clear();
            before.lockId = a->id;
            before.holder = holderOf(*a);
            before.blocksSleep = blocksSystemSleep(*a);
        }
        HistoryEvent& e = add(taken ? HistoryEventKind::lockTaken : HistoryEventKind::lockReleased, l);
        e.lockId = a->id;
        e.holder = holderOf(*a);
        e.blocksSleep = blocksSystemSleep(*a);
        if (taken) {
            m_open.insert(a->id);
        } else {
            m_open.erase(a->id);
        }
    }

    struct DarkEntry {
        Timestamp at;
        std::string reason;
        std::string message;
        std::optional<HistoryHolder> holder;
        std::string holderLine;
    };

    HistoryReading& m_reading;
    std::optional<Timestamp> m_first, m_last;
    std::optional<DarkEntry> m_darkEntry;
    std::set<std::string> m_open;
};

}  // namespace

PmsetLogHistorySource::PmsetLogHistorySource(std::shared_ptr<ProcessRunner> runner) : m_runner(std::move(runner)) {}

const HistoryWords& PmsetLogHistorySource::words() const { return w::historyWords(); }

HistoryReading PmsetLogHistorySource::parse(std::string_view log, const HistoryQuery& query) {
    HistoryReading reading;
    reading.words = &w::historyWords();
    reading.to = query.until.value_or(query.now);
    reading.from = query.since.value_or(reading.to - std::chrono::hours(24));
    reading.defaultSpan = !query.since;
    reading.sourceName = std::string(w::kSourceName);
    Parser parser(reading);
    for (std::string_view raw : text::splitLines(log)) {
        if (std::optional<Line> l = lineOf(raw)) {
            const std::string evidence = evidenceOf(raw, *l);
            l->whole = evidence;
            parser.line(*l);
        }
    }
    parser.finish();
    if (query.currentBoot) {
        // The latest start of power management is the latest boot.
        for (const HistoryEvent& e : reading.events) {
            if (e.kind == HistoryEventKind::bootStarted && !query.since) reading.from = e.at;
        }
        reading.defaultSpan = false;
    }
    return reading;
}

Result<HistoryReading, HistoryError> PmsetLogHistorySource::read(const HistoryQuery& query) const {
    if (!query.directory.empty()) return HistoryError{std::string(w::kNoFolder)};
    if (!query.file.empty()) {
        auto file = readSavedFile(query.file);
        if (!file) return HistoryError{std::string(w::kCannotReadFile) + file.error().systemMessage()};
        HistoryReading reading = parse(text::decodeUtf8Lossy(std::move(file).value().bytes), query);
        reading.sourceName = std::string(text::baseName(query.file));
        return reading;
    }
    RunOptions options;
    options.timeLimit = std::chrono::seconds(60);
    ProcessResult result = m_runner->run(executablePath, {"-g", "log"}, options);
    if (result.launchError) return HistoryError{std::string(w::kCannotRun) + *result.launchError};
    if (result.timedOut() || result.exitStatus != 0) {
        return HistoryError{std::string(w::kCannotRun) + text::shown(text::decodeUtf8Lossy(std::move(result.standardError)))};
    }
    return parse(text::decodeUtf8Lossy(std::move(result.standardOutput)), query);
}

}  // namespace lullwick
