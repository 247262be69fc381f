#include "linux/SavedLinuxReadings.h"

#include <nlohmann/json.hpp>

#include <regex>
#include <utility>

#include "linux/LinuxFiling.h"
#include "linux/LinuxWords.h"
#include "base/DateFormat.h"
#include "base/Text.h"
#include "base/Uuid.h"

namespace lullwick::linuxdesktop {

namespace {

using savedreading::Recognition;
using savedreading::SavedContent;

std::vector<std::string_view> nonBlankLines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::string_view line : text::splitLines(text)) {
        if (!text::trimWhiteSpace(line).empty()) lines.push_back(line);
    }
    return lines;
}

// A reading of one source, the others named as not in the file.
LinuxReading fileReadingOf(SourceId only, Timestamp capturedAt) {
    LinuxReading reading;
    reading.capturedAt = capturedAt;
    reading.savedFile = true;
    for (SourceId id : {SourceId::logind, SourceId::gnomeSession, SourceId::kdePowerDevil}) {
        reading.sources.push_back({id, id == only ? SourceStatus::State::read : SourceStatus::State::notInFile, {}});
    }
    return reading;
}

// ---- systemd-inhibit --list -------------------------------------------------------------
//
//   WHO            UID  USER PID  COMM           WHAT     WHY                  MODE
//   NetworkManager 0    root 812  NetworkManager sleep    NetworkManager needs… delay
//
//   1 inhibitors listed.
//
// Columns are padded to their widest cell and WHO, COMM and WHY may hold spaces, so a row
// is read by what its fixed columns look like: numbers for UID and PID, logind's own
// words for WHAT and MODE.

const std::regex& headerPattern() {
    static const std::regex pattern(R"(^\s*WHO\s+UID\s+USER\s+PID\s+COMM\s+WHAT\s+WHY\s+MODE\s*$)");
    return pattern;
}

const std::regex& rowPattern() {
    static const std::regex pattern(
        R"(^(.*\S)\s+(\d+)\s+(\S+)\s+(\d+)\s+(.+?)\s+((?:sleep|idle|shutdown|handle-[a-z-]+)(?::(?:sleep|idle|shutdown|handle-[a-z-]+))*)\s+(.*?)\s*(block-weak|block|delay)\s*$)");
    return pattern;
}

const std::regex& footerPattern() {
    static const std::regex pattern(R"(^\s*(\d+ inhibitors? listed\.|No inhibitors\.)\s*$)");
    return pattern;
}

struct InhibitList {
    bool recognised = false;
    bool damaged = false;
    std::vector<LogindInhibitor> rows;
    std::map<std::uint32_t, std::string> users;
    std::map<std::uint32_t, std::string> comms;
};

InhibitList inhibitList(std::string_view text) {
    InhibitList list;
    const std::vector<std::string_view> lines = nonBlankLines(text);
    if (lines.empty()) return list;
    const bool legend = std::regex_match(lines.front().begin(), lines.front().end(), headerPattern()) ||
                        std::regex_match(lines.front().begin(), lines.front().end(), footerPattern());
    std::size_t unread = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (legend && (std::regex_match(line.begin(), line.end(), headerPattern()) ||
                       std::regex_match(line.begin(), line.end(), footerPattern()))) {
            continue;
        }
        std::match_results<std::string_view::const_iterator> match;
        if (!std::regex_match(line.begin(), line.end(), match, rowPattern())) {
            ++unread;
            continue;
        }
        const auto uid = text::parseInt64(match.str(2));
        const auto pid = text::parseInt64(match.str(4));
        if (!uid || !pid || *uid < 0 || *uid > UINT32_MAX || *pid < 0 || *pid > UINT32_MAX) {
            ++unread;
            continue;
        }
        LogindInhibitor row;
        row.who = match.str(1);
        row.uid = static_cast<std::uint32_t>(*uid);
        row.pid = static_cast<std::uint32_t>(*pid);
        row.what = match.str(6);
        row.why = match.str(7);
        row.mode = match.str(8);
        // systemd-inhibit writes "n/a" where it knows no name.
        if (match.str(3) != "n/a") list.users[row.uid] = match.str(3);
        if (match.str(5) != "n/a") list.comms[row.pid] = match.str(5);
        list.rows.push_back(std::move(row));
    }
    // Without the legend, only a text whose every line is a lock is one.
    list.recognised = legend || (unread == 0 && !list.rows.empty());
    list.damaged = list.recognised && unread > 0;
    return list;
}

Recognition recogniseInhibitList(std::string_view text) {
    const InhibitList list = inhibitList(text);
    if (!list.recognised) return Recognition::notMine();
    if (list.damaged) return Recognition::unreadable(linuxwords::kSavedInhibitListDamaged);
    return Recognition::mine();
}

SavedContent readInhibitList(std::string text, Timestamp modified, bool) {
    InhibitList list = inhibitList(text);
    LinuxReading reading = fileReadingOf(SourceId::logind, modified);
    reading.logindInhibitors = std::move(list.rows);
    reading.userNames = std::move(list.users);
    for (auto& [pid, comm] : list.comms) reading.processes[pid].comm = std::move(comm);
    AssertionsSnapshot snapshot = fileReading(reading);
    snapshot.words = &linuxSavedListingWords();
    return {std::move(snapshot), std::nullopt};
}

// ---- gnome-session-inhibit -l -------------------------------------------------------------
//
//   org.gnome.Totem: Playing a video (suspend, idle)
//
// or "No inhibitors". The reason may hold anything, brackets too: the flags are the last
// bracket of the line, in gnome-session's own words.

constexpr std::string_view kNoGnomeInhibitors = "No inhibitors";

const std::regex& gnomeRowPattern() {
    static const std::regex pattern(
        R"(^(\S+?): (.*) \(((?:logout|switch-user|suspend|idle|automount)(?:, (?:logout|switch-user|suspend|idle|automount))*)\)\s*$)");
    return pattern;
}

std::uint32_t gnomeFlag(std::string_view word) {
    if (word == "logout") return 1;
    if (word == "switch-user") return 2;
    if (word == "suspend") return 4;
    if (word == "idle") return 8;
    return 16;  // automount
}

std::optional<std::vector<GnomeInhibitor>> gnomeList(std::string_view text) {
    const std::vector<std::string_view> lines = nonBlankLines(text);
    if (lines.size() == 1 && text::trimWhiteSpace(lines.front()) == kNoGnomeInhibitors) {
        return std::vector<GnomeInhibitor>{};
    }
    if (lines.empty()) return std::nullopt;
    std::vector<GnomeInhibitor> rows;
    for (std::string_view line : lines) {
        std::match_results<std::string_view::const_iterator> match;
        if (!std::regex_match(line.begin(), line.end(), match, gnomeRowPattern())) return std::nullopt;
        GnomeInhibitor row;
        row.appId = match.str(1);
        row.reason = match.str(2);
        const std::string flags = match.str(3);
        for (std::string_view word : text::split(flags, ", ")) row.flags |= gnomeFlag(word);
        rows.push_back(std::move(row));
    }
    return rows;
}

Recognition recogniseGnomeList(std::string_view text) {
    return gnomeList(text) ? Recognition::mine() : Recognition::notMine();
}

SavedContent readGnomeList(std::string text, Timestamp modified, bool) {
    LinuxReading reading = fileReadingOf(SourceId::gnomeSession, modified);
    reading.gnomeInhibitors = *gnomeList(text);
    AssertionsSnapshot snapshot = fileReading(reading);
    snapshot.words = &linuxSavedListingWords();
    return {std::move(snapshot), std::nullopt};
}

// ---- Lullwick's Details JSON of a Linux reading -----------------------------------------------

using Json = nlohmann::json;

std::optional<std::string> optionalText(const Json& row, const char* key) {
    const auto it = row.find(key);
    if (it == row.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::string textOr(const Json& row, const char* key) { return optionalText(row, key).value_or(std::string()); }

std::vector<std::string> texts(const Json& document, const char* key) {
    std::vector<std::string> out;
    const auto it = document.find(key);
    if (it == document.end() || !it->is_array()) return out;
    for (const Json& each : *it) {
        if (each.is_string()) out.push_back(each.get<std::string>());
    }
    return out;
}

bool isKindKey(const Json& key, std::string_view name) { return key.is_string() && key.get<std::string>() == name; }

// A row as the report filed it, with every text the window shows.
Assertion rowOf(const Json& row) {
    HolderFacts facts;
    facts.source = textOr(row, "source");
    facts.what = textOr(row, "assertionType");
    facts.mode = textOr(row, "mode");
    if (const auto pid = row.find("pid"); pid != row.end() && pid->is_number_unsigned()) facts.pid = pid->get<Pid>();
    if (const auto blocks = row.find("blocks"); blocks != row.end() && blocks->is_array()) {
        for (const Json& kind : *blocks) {
            if (isKindKey(kind, "idleSystem")) facts.blocks[0] = true;
            if (isKindKey(kind, "system")) facts.blocks[1] = true;
            if (isKindKey(kind, "display")) facts.blocks[2] = true;
        }
    }
    if (const auto helper = row.find("expectedHelper"); helper != row.end() && helper->is_boolean()) {
        facts.expectedHelper = helper->get<bool>();
    }
    facts.title = textOr(row, "headline");
    facts.processLineRest = textOr(row, "processLine");
    facts.note = optionalText(row, "note");
    facts.explanation = optionalText(row, "explanation");
    facts.callToAction = optionalText(row, "action");

    Assertion assertion;
    assertion.id = Uuid::random();
    assertion.pid = facts.pid.value_or(0);
    assertion.setProcessName(textOr(row, "processName"));
    assertion.kind = AssertionKind(facts.what);
    assertion.setNamedReason(optionalText(row, "name"));
    assertion.holder = std::make_shared<const HolderFacts>(std::move(facts));
    return assertion;
}

std::optional<AssertionsSnapshot> linuxDetailsJson(std::string_view text) {
    const auto kind = savedreading::lullwickJson(text);
    if (!kind || kind->report != "details" || kind->origin != "linuxDesktop") return std::nullopt;
    const Json document = Json::parse(text, nullptr, false);
    const auto sections = document.find("sections");
    const auto rows = document.find("rows");
    const auto captured = optionalText(document, "capturedAt");
    const auto capturedAt = captured ? parseIso8601(*captured) : std::nullopt;
    if (sections == document.end() || !sections->is_array() || rows == document.end() || !rows->is_array() ||
        !capturedAt) {
        return std::nullopt;
    }
    AssertionsSnapshot snapshot;
    snapshot.words = &linuxWords();
    snapshot.capturedAt = *capturedAt;
    for (const Json& section : *sections) {
        if (!section.is_object()) return std::nullopt;
        snapshot.rawSections.push_back({textOr(section, "heading"), textOr(section, "text"), {}});
    }
    for (const Json& row : *rows) {
        if (!row.is_object()) return std::nullopt;
        snapshot.assertions.push_back(rowOf(row));
    }
    snapshot.sourceLines = texts(document, "sources");
    snapshot.unseen = texts(document, "unseen");
    // The raw text keeps the blocks as one, as a live reading's does.
    std::string raw;
    for (const RawSection& section : snapshot.rawSections) {
        if (!section.text.empty()) raw += "=== " + section.heading + " ===\n" + section.text + "\n";
    }
    snapshot.setRawOutput(std::move(raw));
    return snapshot;
}

Recognition recogniseJson(std::string_view text) {
    const auto kind = savedreading::lullwickJson(text);
    if (!kind || kind->report != "details" || kind->origin != "linuxDesktop") return Recognition::notMine();
    if (!linuxDetailsJson(text)) return Recognition::unreadable(linuxwords::kSavedJsonDamaged);
    return Recognition::mine();
}

SavedContent readJson(std::string text, Timestamp, bool) { return {*linuxDetailsJson(text), std::nullopt}; }

}  // namespace

std::vector<savedreading::SavedReader> savedReaders() {
    return {{&recogniseJson, &readJson}, {&recogniseInhibitList, &readInhibitList}, {&recogniseGnomeList, &readGnomeList}};
}

}  // namespace lullwick::linuxdesktop
