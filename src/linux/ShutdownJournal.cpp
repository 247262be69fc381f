#include "linux/ShutdownJournal.h"

#include <algorithm>
#include <array>
#include <utility>


#include <nlohmann/json.hpp>

#include "linux/LinuxRestartWords.h"
#include "base/Text.h"

namespace lullwick::linuxrestart {

namespace {

using nlohmann::json;

// Every line the parser acts on contains one of these, as journalctl's JSON never
// escapes letters, digits or spaces. Lines without any are counted and passed over
// without being parsed, which keeps a long journal quick.
constexpr std::array<std::string_view, 13> kInterestingBits{
    "Stopping",   "Stopped",           "Removed slice",      "timed out",
    "UNIT_RESULT", "Delay lock",        "System is ",         "Entering sleep",
    "The system will", kMessageUnitStopping, kMessageUnitStopped, kMessageShutdown,
    kMessageSleepStart};

constexpr std::array<std::string_view, 11> kUnitSuffixes{
    ".service", ".socket", ".target", ".mount",  ".scope",    ".slice",
    ".device",  ".swap",   ".path",   ".timer",  ".automount"};

constexpr std::string_view kRealtimeKey = "\"__REALTIME_TIMESTAMP\":\"";

// The latest time a Timestamp holds, in the journal's microseconds: a larger value
// would overflow on conversion.
constexpr std::int64_t kMaxMicros = std::chrono::duration_cast<Micros>(Timestamp::duration::max()).count();

// The journal's timestamps are microseconds since the epoch, written in decimal.
std::optional<Timestamp> timestampFrom(std::string_view digits) {
    const std::optional<std::int64_t> us = text::parseInt64(digits);
    if (!us || *us < 0 || *us > kMaxMicros) return std::nullopt;
    return Timestamp(std::chrono::duration_cast<Timestamp::duration>(Micros(*us)));
}

// A cheap look at the timestamp of a line that is not parsed in full.
std::optional<Timestamp> quickTimestamp(std::string_view line) {
    const std::size_t at = line.find(kRealtimeKey);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t start = at + kRealtimeKey.size();
    const std::size_t end = line.find('"', start);
    if (end == std::string_view::npos) return std::nullopt;
    return timestampFrom(line.substr(start, end - start));
}

// journalctl writes a field as a string; as an array of byte values when it is not
// valid UTF-8; as an array of those when an entry repeats the field (the last one is
// taken); and as null when it is too large to print.
std::optional<std::string> bytesOf(const json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (!value.is_array()) return std::nullopt;
    if (!value.empty() && (value.back().is_string() || value.back().is_array())) {
        return bytesOf(value.back());
    }
    std::string bytes;
    for (const json& b : value) {
        if (!b.is_number_unsigned() && !b.is_number_integer()) return std::nullopt;
        const auto n = b.get<std::int64_t>();
        if (n < 0 || n > 255) return std::nullopt;
        bytes.push_back(static_cast<char>(n));
    }
    return bytes;
}

std::optional<std::string> field(const json& entry, const char* key) {
    const auto it = entry.find(key);
    if (it == entry.end()) return std::nullopt;
    return bytesOf(*it);
}

bool hasUnitSuffix(std::string_view word) {
    return std::any_of(kUnitSuffixes.begin(), kUnitSuffixes.end(),
                       [word](std::string_view suffix) {
                           return word.size() > suffix.size() && text::endsWith(word, suffix);
                       });
}

// The unit a manager's message speaks of, when the entry has no UNIT field:
// "Stopping foo.service - Foo..." or "Stopped target graphical.target - …".
std::optional<std::string> unitInMessage(std::string_view message) {
    for (std::string_view word : text::splitOnSpaces(message)) {
        while (!word.empty() && (word.back() == '.' || word.back() == ':')) {
            if (hasUnitSuffix(word)) break;
            word.remove_suffix(1);
        }
        if (hasUnitSuffix(word)) return std::string(word);
    }
    return std::nullopt;
}

std::optional<std::uint32_t> uidFrom(const std::optional<std::string>& digits) {
    if (!digits) return std::nullopt;
    const std::optional<std::int64_t> n = text::parseInt64(*digits);
    if (!n || *n < 0 || *n > 0xFFFFFFFFLL) return std::nullopt;
    return static_cast<std::uint32_t>(*n);
}

bool isTimeoutMessage(std::string_view message) {
    // "foo.service: State 'stop-sigterm' timed out. Killing." (also final-sigterm and
    // the "Skipping SIGKILL." form), and "Job foo.service/stop timed out."
    if (text::contains(message, "State '") && text::contains(message, "' timed out.")) return true;
    return text::contains(message, "/stop timed out");
}

std::string keyOf(const std::string& name, std::optional<std::uint32_t> userUid) {
    std::string key = name;
    key += '\n';
    if (userUid) key += std::to_string(*userUid);
    return key;
}

bool slowerFirst(const UnitStop& a, const UnitStop& b) {
    if (a.duration != b.duration) return a.duration > b.duration;
    if (a.unit != b.unit) return a.unit < b.unit;
    return a.userUid < b.userUid;
}

}  // namespace

std::optional<UnitStop> ShutdownRecord::slowest() const {
    if (stops.empty()) return std::nullopt;
    return stops.front();
}

std::vector<UnitStop> ShutdownRecord::othersOver(Micros threshold) const {
    std::vector<UnitStop> others;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (stops[i].duration > threshold) others.push_back(stops[i]);
    }
    return others;
}

ShutdownJournal::ShutdownJournal(std::size_t maxLineBytes) : m_maxLineBytes(maxLineBytes) {}

void ShutdownJournal::feed(std::string_view chunk) {
    if (m_finished) return;
    std::size_t pos = 0;
    while (pos < chunk.size()) {
        const std::size_t newline = chunk.find('\n', pos);
        const std::string_view piece =
            chunk.substr(pos, newline == std::string_view::npos ? std::string_view::npos : newline - pos);
        const bool complete = newline != std::string_view::npos;
        pos = complete ? newline + 1 : chunk.size();

        if (m_skipping) {
            if (complete) m_skipping = false;
            continue;
        }
        if (m_partial.size() + piece.size() > m_maxLineBytes) {
            ++m_record.overlongLines;
            m_partial.clear();
            m_skipping = !complete;
            continue;
        }
        if (!complete) {
            m_partial.append(piece);
            continue;
        }
        if (m_partial.empty()) {
            handleLine(piece);
        } else {
            m_partial.append(piece);
            handleLine(m_partial);
            m_partial.clear();
        }
    }
}

UnitStop& ShutdownJournal::unit(const std::string& name, std::optional<std::uint32_t> userUid) {
    UnitStop& stop = m_units[keyOf(name, userUid)];
    if (stop.unit.empty()) {
        stop.unit = name;
        stop.userUid = userUid;
    }
    return stop;
}

void ShutdownJournal::shutdownRequested(Timestamp at) {
    m_record.shutdownRequestedAt = at;
    // What stopped before belonged to the running session. A stop already under way
    // carries on into the shutdown, so it stays, without an earlier timeout.
    for (auto it = m_units.begin(); it != m_units.end();) {
        UnitStop& stop = it->second;
        if (stop.stoppingAt && !stop.stoppedAt) {
            stop.timedOut = false;
            stop.timeoutMessage.clear();
            ++it;
        } else {
            it = m_units.erase(it);
        }
    }
}

void ShutdownJournal::handleLine(std::string_view line) {
    const std::string_view trimmed = text::trimWhiteSpaceAndLineBreaks(line);
    if (trimmed.empty()) return;
    ++m_record.entries;

    if (trimmed.front() != '{' || trimmed.back() != '}') {
        ++m_record.malformedLines;
        return;
    }
    const bool interesting =
        std::any_of(kInterestingBits.begin(), kInterestingBits.end(),
                    [trimmed](std::string_view bit) { return text::contains(trimmed, bit); });
    if (!interesting) {
        if (const std::optional<Timestamp> at = quickTimestamp(trimmed)) m_record.lastEntryAt = at;
        return;
    }

    const json entry = json::parse(trimmed.begin(), trimmed.end(), nullptr, false);
    if (entry.is_discarded() || !entry.is_object()) {
        ++m_record.malformedLines;
        return;
    }
    const std::optional<std::string> realtime = field(entry, "__REALTIME_TIMESTAMP");
    const std::optional<Timestamp> at = realtime ? timestampFrom(*realtime) : std::nullopt;
    if (!at) {
        ++m_record.malformedLines;
        return;
    }
    m_record.lastEntryAt = at;

    const std::string messageId = field(entry, "MESSAGE_ID").value_or("");
    const std::string message = field(entry, "MESSAGE").value_or("");
    const std::string syslogId = field(entry, "SYSLOG_IDENTIFIER").value_or("");
    const std::string comm = field(entry, "_COMM").value_or("");
    const std::string systemdUnit = field(entry, "_SYSTEMD_UNIT").value_or("");
    const bool fromManager = field(entry, "_PID").value_or("") == "1" || syslogId == "systemd" ||
                             comm == "systemd";
    const bool fromLogind = systemdUnit == "systemd-logind.service" ||
                            syslogId == "systemd-logind" || comm == "systemd-logind";

    // The unit the entry speaks of: a system manager's UNIT, a user manager's USER_UNIT
    // (its uid from _UID, or from the user@UID.service it runs in).
    std::optional<std::string> unitName = field(entry, "UNIT");
    std::optional<std::uint32_t> userUid;
    if (!unitName) {
        unitName = field(entry, "USER_UNIT");
        if (unitName) {
            userUid = uidFrom(field(entry, "_UID"));
            if (!userUid && text::startsWith(systemdUnit, "user@") &&
                text::endsWith(systemdUnit, ".service")) {
                userUid = uidFrom(systemdUnit.substr(5, systemdUnit.size() - 5 - 8));
            }
            if (!userUid) userUid = 0;
        }
    }

    if (messageId == kMessageShutdown ||
        (fromLogind && text::startsWith(message, "System is ") &&
         (text::contains(message, "rebooting") || text::contains(message, "powering down") ||
          text::contains(message, "halting")))) {
        shutdownRequested(*at);
        return;
    }
    if (messageId == kMessageSleepStart || text::startsWith(message, "Entering sleep state") ||
        (fromLogind && (text::startsWith(message, "The system will suspend") ||
                        text::startsWith(message, "The system will hibernate")))) {
        // A delay lock logind gave up on before a sleep was about that sleep.
        m_record.delayLocks.clear();
        return;
    }
    if (text::contains(message, "Delay lock is active") &&
        text::contains(message, "inhibitor timeout is reached")) {
        m_record.delayLocks.push_back(DelayLockLine{*at, text::shown(message, 4096)});
        if (m_record.delayLocks.size() > kMaxDelayLines) m_record.delayLocks.erase(m_record.delayLocks.begin());
        return;
    }

    const bool stopping = messageId == kMessageUnitStopping ||
                          (messageId.empty() && fromManager && text::startsWith(message, "Stopping "));
    const bool stopped = messageId == kMessageUnitStopped ||
                         (messageId.empty() && fromManager &&
                          (text::startsWith(message, "Stopped ") || text::startsWith(message, "Removed slice ")));
    if (stopping || stopped) {
        if (!unitName) unitName = unitInMessage(message);
        if (!unitName) return;
        UnitStop& stop = unit(text::shown(*unitName, 256), userUid);
        if (stopping) {
            stop.stoppingAt = at;
            stop.stoppedAt.reset();
            stop.timedOut = false;
            stop.timeoutMessage.clear();
        } else if (!stop.stoppedAt) {
            stop.stoppedAt = at;
        }
        return;
    }

    const bool timedOut = field(entry, "UNIT_RESULT").value_or("") == "timeout" ||
                          (fromManager && isTimeoutMessage(message));
    if (timedOut) {
        if (!unitName) {
            const std::size_t colon = message.find(": ");
            if (colon != std::string::npos && hasUnitSuffix(std::string_view(message).substr(0, colon))) {
                unitName = message.substr(0, colon);
            }
        }
        if (!unitName) return;
        UnitStop& stop = unit(text::shown(*unitName, 256), userUid);
        // The kill line says more than the "Failed with result 'timeout'." after it.
        if (!stop.timedOut || isTimeoutMessage(message)) stop.timeoutMessage = text::shown(message, 4096);
        stop.timedOut = true;
    }
}

ShutdownRecord ShutdownJournal::finish() {
    if (!m_finished) {
        if (!m_skipping && !m_partial.empty()) handleLine(m_partial);
        m_partial.clear();
        m_finished = true;
    }
    ShutdownRecord record = m_record;
    for (const auto& [key, held] : m_units) {
        UnitStop stop = held;
        if (stop.finished()) {
            stop.duration = std::max(Micros(0), std::chrono::duration_cast<Micros>(*stop.stoppedAt - *stop.stoppingAt));
            record.stops.push_back(stop);
        } else if (stop.stoppingAt) {
            const Timestamp end = record.lastEntryAt.value_or(*stop.stoppingAt);
            stop.duration = std::max(Micros(0), std::chrono::duration_cast<Micros>(end - *stop.stoppingAt));
            record.unfinished.push_back(stop);
        }
        if (stop.timedOut) record.timedOut.push_back(stop);
    }
    std::sort(record.stops.begin(), record.stops.end(), slowerFirst);
    std::sort(record.unfinished.begin(), record.unfinished.end(), slowerFirst);
    std::sort(record.timedOut.begin(), record.timedOut.end(), slowerFirst);
    return record;
}

}  // namespace lullwick::linuxrestart
