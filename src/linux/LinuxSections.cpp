#include "linux/LinuxSections.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <utility>

#include "linux/LinuxRows.h"
#include "linux/LinuxWords.h"
#include "base/DateFormat.h"
#include "base/Text.h"

namespace lullwick::linuxdesktop {

namespace {

namespace words = linuxwords;

// The table's closing line, `one` for a count of 1 and `many` otherwise.
std::string listedCount(std::size_t count, std::string_view one, std::string_view many) {
    return text::filled(count == 1 ? one : many, {{"count", std::to_string(count)}}) + "\n";
}

// Code points, not bytes, so a name with accents keeps the columns straight.
std::size_t columnsOf(std::string_view s) {
    std::size_t count = 0;
    for (char c : s) {
        if ((static_cast<unsigned char>(c) & 0xC0u) != 0x80u) ++count;
    }
    return count;
}

constexpr std::size_t kCellBytes = 256;

// Columns padded to their widest cell and one space apart, the last one not padded,
// as systemd's own tables print; the cells are kept too, one row per line.
struct Table {
    std::string text;
    std::vector<std::vector<std::string>> rows;
};

Table table(std::vector<std::vector<std::string>> rows) {
    if (rows.empty()) return {};
    // Cells hold what the services said: shown as text on one line, so no cell breaks a row.
    for (auto& row : rows) {
        for (std::string& cell : row) cell = text::shown(cell, kCellBytes);
    }
    std::vector<std::size_t> widths(rows.front().size(), 0);
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i) {
            widths[i] = std::max(widths[i], columnsOf(row[i]));
        }
    }
    std::string out;
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            out += row[i];
            if (i + 1 < row.size()) {
                const std::size_t width = columnsOf(row[i]);
                out.append(widths[i] > width ? widths[i] - width : 0, ' ');
                out += ' ';
            }
        }
        out += '\n';
    }
    return {std::move(out), std::move(rows)};
}

// A table, its closing line after a blank one, under a heading.
RawSection tableSection(std::string_view heading, Table rows, std::string closing) {
    return {std::string(heading), std::move(rows.text) + "\n" + std::move(closing), std::move(rows.rows)};
}

RawSection gnomeSection(const LinuxReading& reading) {
    std::vector<std::vector<std::string>> rows{{"APP", "REASON", "FLAGS"}};
    for (const GnomeInhibitor& row : reading.gnomeInhibitors) {
        rows.push_back({row.appId, row.reason, gnomeFlagWords(row.flags)});
    }
    return tableSection(words::kGnomeHeading, table(rows),
                        listedCount(reading.gnomeInhibitors.size(), words::kInhibitorListed, words::kInhibitorsListed));
}

RawSection kdeSection(const LinuxReading& reading) {
    std::vector<std::vector<std::string>> rows{{"APP", "REASON", "FLAGS"}};
    for (const KdeInhibition& row : reading.kdeInhibitions) {
        std::string flags = kdeFlagWords(row.flags);
        if (!row.allowed) {
            flags = text::filled(words::kFlagsBlockedByYou, {{"flags", flags}});
        } else if (!row.active) {
            flags = text::filled(words::kFlagsRequested, {{"flags", flags}});
        }
        rows.push_back({row.app, row.reason, flags});
    }
    return tableSection(words::kKdeHeading, table(rows),
                        listedCount(reading.kdeInhibitions.size(), words::kInhibitionListed,
                                    words::kInhibitionsListed));
}

// logind's ScheduledShutdown is (type, usec): nothing scheduled is an empty type, or a
// time of 0 or of all ones; otherwise the kind of shutdown and when.
std::string scheduledShutdownWords(std::string_view value) {
    const std::size_t space = value.rfind(' ');
    const std::string_view type = space == std::string_view::npos ? std::string_view() : value.substr(0, space);
    const std::string_view digits = space == std::string_view::npos ? value : value.substr(space + 1);
    std::uint64_t usec = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), usec);
    const bool number = error == std::errc() && end == digits.data() + digits.size() && !digits.empty();
    // Past the year 2262 a time no longer fits the clock: as good as never.
    constexpr std::uint64_t kLatest = std::uint64_t(INT64_MAX) / 1000;
    if (type.empty() || !number || usec == 0 || usec >= kLatest) return std::string(words::kNothingScheduled);
    const Timestamp when{std::chrono::duration_cast<Timestamp::duration>(
        std::chrono::microseconds(static_cast<std::int64_t>(usec)))};
    return text::filled(words::kScheduled, {{"type", type}, {"time", formatIso8601(when, {"en_US_POSIX", "UTC"})}});
}

std::string settingsText(const LinuxReading& reading) {
    std::string out;
    for (const LogindProperty& property : reading.logindProperties) {
        const std::string value =
            property.name == "ScheduledShutdown" ? scheduledShutdownWords(property.value) : property.value;
        out += property.name + "=" + value + "\n";
    }
    return out;
}

}  // namespace

std::string sourceName(SourceId id) {
    switch (id) {
        case SourceId::logind:
            return std::string(words::kSourceLogind);
        case SourceId::gnomeSession:
            return std::string(words::kSourceGnome);
        case SourceId::kdePowerDevil:
            return std::string(words::kSourceKde);
    }
    return {};
}

namespace {

RawSection logindSection(const LinuxReading& reading) {
    if (!wasRead(reading, SourceId::logind)) return {std::string(words::kLogindHeading), {}, {}};
    std::vector<std::vector<std::string>> rows{{"WHO", "UID", "USER", "PID", "COMM", "WHAT", "WHY", "MODE"}};
    for (const LogindInhibitor& row : reading.logindInhibitors) {
        const RunningProcess* process = processOf(reading, row.pid);
        // A user without a name is shown by uid, as systemd-inhibit does.
        rows.push_back({row.who, std::to_string(row.uid), userName(reading, row.uid).value_or(std::to_string(row.uid)),
                        std::to_string(row.pid), process && process->comm ? *process->comm : std::string(words::kNotAvailable), row.what,
                        row.why, row.mode});
    }
    // systemd-inhibit's closing line, in the singular for one ("1 inhibitor listed.").
    return tableSection(words::kLogindHeading, table(rows),
                        listedCount(reading.logindInhibitors.size(), words::kInhibitorListed,
                                    words::kInhibitorsListed));
}

}  // namespace

std::string logindTable(const LinuxReading& reading) { return logindSection(reading).text; }

std::vector<std::string> sourceLines(const LinuxReading& reading) {
    std::vector<std::string> lines;
    for (const SourceStatus& status : reading.sources) {
        std::string state;
        switch (status.state) {
            case SourceStatus::State::read:
                state = status.detail.empty() ? std::string(words::kStateRead)
                                              : text::filled(words::kStateReadWith, {{"detail", status.detail}});
                break;
            case SourceStatus::State::absent:
                // Without the session's bus, the desktop's sources could not be looked for.
                if (reading.sessionBusError && status.id != SourceId::logind) {
                    state = text::filled(words::kStateNotChecked, {{"reason", *reading.sessionBusError}});
                    break;
                }
                state = words::kStateAbsent;
                break;
            case SourceStatus::State::failed:
                state = text::filled(words::kStateFailed, {{"reason", status.detail}});
                break;
            case SourceStatus::State::notInFile:
                state = words::kStateNotInFile;
                break;
        }
        lines.push_back(text::filled(words::kSourceLine, {{"source", sourceName(status.id)}, {"state", state}}));
    }

    return lines;
}

std::optional<std::string> readingError(const LinuxReading& reading) {
    // The sentence ends the bus's message with its own full stop: one it brings is dropped.
    auto sentence = [](std::string_view whole, std::string_view message) {
        message = text::trimWhiteSpace(message);
        if (message.empty()) message = words::kNoAnswer;
        if (message.back() == '.') message.remove_suffix(1);
        return text::filled(whole, {{"problem", message}});
    };
    if (reading.systemBusError) return text::filled(words::kNoLogind, {{"problem", *reading.systemBusError}});
    const SourceStatus* logind = statusOf(reading, SourceId::logind);
    if (!logind || logind->state == SourceStatus::State::absent) {
        return sentence(words::kNoSystemBus, words::kNoLogindOnBus);
    }
    if (logind->state == SourceStatus::State::failed) return sentence(words::kLogindFailed, logind->detail);
    return std::nullopt;
}

std::vector<RawSection> failureDetails(const LinuxReading& reading) {
    return {{std::string(words::kSourcesHeading), text::join(sourceLines(reading), "\n") + "\n", {}}};
}

void addDetails(AssertionsSnapshot& snapshot, const LinuxReading& reading) {
    const SourceStatus* logind = statusOf(reading, SourceId::logind);
    if (!logind || logind->state != SourceStatus::State::notInFile) snapshot.rawSections.push_back(logindSection(reading));
    if (wasRead(reading, SourceId::gnomeSession)) snapshot.rawSections.push_back(gnomeSection(reading));
    if (wasRead(reading, SourceId::kdePowerDevil)) snapshot.rawSections.push_back(kdeSection(reading));
    snapshot.sourceLines = sourceLines(reading);
    for (const SourceStatus& status : reading.sources) {
        const bool seen = status.state != SourceStatus::State::failed && status.state != SourceStatus::State::notInFile;
        if (!seen) snapshot.unseen.push_back(sourceName(status.id));
        // Without the session's bus, the desktop's sources could not be looked for.
        if (!seen || (reading.sessionBusError && status.id != SourceId::logind)) {
            snapshot.unreadSources.push_back(sourceName(status.id));
        }
    }
    if (reading.sessionBusError) snapshot.unseen.emplace_back(words::kUnseenSessionBus);
    // No service on Linux lists these, whatever was read.
    snapshot.blindSpots = {std::string(words::kBlindSpotWayland), std::string(words::kBlindSpotX11),
                           std::string(words::kBlindSpotIdleDaemons)};
    snapshot.rawSections.push_back(
        {std::string(words::kSourcesHeading), text::join(snapshot.sourceLines, "\n") + "\n", {}});
    // A saved listing holds no settings: no block says it has none.
    if (!reading.savedFile || !reading.logindProperties.empty()) {
        snapshot.rawSections.push_back({std::string(words::kSettingsHeading), settingsText(reading), {}});
    }
    keepSectionsAsRawOutput(snapshot);
}

void keepSectionsAsRawOutput(AssertionsSnapshot& snapshot) {
    std::string raw;
    for (const RawSection& section : snapshot.rawSections) {
        if (section.text.empty()) continue;
        raw += "=== " + section.heading + " ===\n" + section.text + "\n";
    }
    snapshot.setRawOutput(std::move(raw));
}

}  // namespace lullwick::linuxdesktop
