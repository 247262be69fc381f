#include "linux/SavedLinuxReadings.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "linux/LinuxRows.h"
#include "linux/LinuxSections.h"
#include "linux/LinuxWords.h"
#include "model/SavedJson.h"
#include "base/DateFormat.h"
#include "base/Text.h"
#include "base/Uuid.h"

namespace lullwick::linuxdesktop {

namespace {

using savedreading::Reading;
using savedreading::SavedContent;

std::vector<std::string_view> nonBlankLines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::string_view line : text::splitLines(text)) {
        if (!text::trimWhiteSpace(line).empty()) lines.push_back(line);
    }
    return lines;
}

// A reading of one source, the others named as not in the file.
LinuxReading readingOfFile(SourceId only, Timestamp capturedAt) {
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
// words for WHAT and MODE. Words, not a pattern: a long line costs its length, once.

// One run of non-blank characters and where it sits in its line.
struct Word {
    std::string_view text;
    std::size_t begin;
    std::size_t end;
};

std::vector<Word> wordsOf(std::string_view line) {
    std::vector<Word> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const std::size_t begin = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > begin) words.push_back({line.substr(begin, i - begin), begin, i});
    }
    return words;
}

bool isNumber(std::string_view s) {
    return !s.empty() && s.size() <= 10 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// logind's what: a colon list of its own words ("sleep:idle", "handle-lid-switch").
bool isWhatList(std::string_view s) {
    if (s.empty()) return false;
    for (std::string_view part : text::split(s, ":")) {
        const bool known = part == "sleep" || part == "idle" || part == "shutdown" ||
                           (text::startsWith(part, "handle-") && part.size() > 7 &&
                            std::all_of(part.begin(), part.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; }));
        if (!known) return false;
    }
    return true;
}

bool isMode(std::string_view s) { return s == "block" || s == "delay" || s == "block-weak"; }

bool isHeader(const std::vector<Word>& words) {
    static constexpr std::string_view kColumns[] = {"WHO", "UID", "USER", "PID", "COMM", "WHAT", "WHY", "MODE"};
    if (words.size() != std::size(kColumns)) return false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i].text != kColumns[i]) return false;
    }
    return true;
}

// "4 inhibitors listed.", "1 inhibitor listed." or, with none, "No inhibitors."
bool isFooter(const std::vector<Word>& words) {
    if (words.size() == 2) return words[0].text == "No" && words[1].text == "inhibitors.";
    return words.size() == 3 && isNumber(words[0].text) && (words[1].text == "inhibitors" || words[1].text == "inhibitor") &&
           words[2].text == "listed.";
}

// How many locks a footer says the table holds.
std::size_t footerCount(const std::vector<Word>& words) {
    return words.size() == 3 ? static_cast<std::size_t>(text::parseInt64(words[0].text).value_or(0)) : 0;
}

// WHO UID USER PID COMM WHAT WHY MODE, WHO as long as the rest still fits (as the
// columns would have it), COMM up to the first what-list, WHY possibly empty.
std::optional<std::pair<LogindInhibitor, std::pair<std::string, std::string>>> lockOf(std::string_view line,
                                                                                        const std::vector<Word>& words) {
    const std::size_t n = words.size();
    if (n < 7 || !isMode(words[n - 1].text)) return std::nullopt;
    // The first what-list at or after each word, so each start is tried once.
    std::vector<std::size_t> nextWhat(n + 1, n);
    for (std::size_t k = n; k-- > 0;) nextWhat[k] = isWhatList(words[k].text) && k + 1 < n ? k : nextWhat[k + 1];
    // UID from the last place that leaves room for the rest down to the second word.
    for (std::size_t uid = n - 5; uid-- > 1;) {
        if (!isNumber(words[uid].text) || !isNumber(words[uid + 2].text)) continue;
        const std::size_t what = nextWhat[uid + 4];
        if (what >= n - 1) continue;
        const auto uidValue = text::parseInt64(words[uid].text);
        const auto pidValue = text::parseInt64(words[uid + 2].text);
        if (!uidValue || !pidValue || *uidValue > UINT32_MAX || *pidValue > UINT32_MAX) continue;
        LogindInhibitor lock;
        lock.who = std::string(line.substr(words[0].begin, words[uid - 1].end - words[0].begin));
        lock.uid = static_cast<std::uint32_t>(*uidValue);
        lock.pid = static_cast<std::uint32_t>(*pidValue);
        lock.what = std::string(words[what].text);
        if (what + 1 < n - 1) lock.why = std::string(line.substr(words[what + 1].begin, words[n - 2].end - words[what + 1].begin));
        lock.mode = std::string(words[n - 1].text);
        const std::string user(words[uid + 1].text);
        const std::string comm(line.substr(words[uid + 3].begin, words[what - 1].end - words[uid + 3].begin));
        return std::make_pair(std::move(lock), std::make_pair(user, comm));
    }
    return std::nullopt;
}

struct InhibitList {
    bool recognised = false;
    bool damaged = false;
    bool cutOff = false;  // its legend is not whole, or its count is not the rows it has
    std::vector<LogindInhibitor> rows;
    std::map<std::uint32_t, std::string> users;
    std::map<std::uint32_t, std::string> comms;
    // Each row's facts: a pid the tool found no process for ("n/a") had ended.
    std::vector<LockFacts> facts;
};

InhibitList inhibitList(std::string_view text) {
    InhibitList list;
    const std::vector<std::string_view> lines = nonBlankLines(text);
    if (lines.empty()) return list;
    const std::vector<Word> first = wordsOf(lines.front());
    const bool legend = isHeader(first) || isFooter(first);
    std::size_t unread = 0;
    bool header = false;
    std::optional<std::vector<Word>> footer;
    for (std::string_view line : lines) {
        const std::vector<Word> words = wordsOf(line);
        if (legend && isHeader(words)) {
            header = true;
            continue;
        }
        if (legend && isFooter(words)) {
            footer = words;
            continue;
        }
        auto lock = lockOf(line, words);
        if (!lock) {
            // Without the legend, the first line that is no lock says it is no listing.
            if (!legend) return {};
            ++unread;
            continue;
        }
        auto& [row, names] = *lock;
        // systemd-inhibit writes "n/a" where it knows no name.
        if (names.first != "n/a") list.users[row.uid] = names.first;
        if (names.second != "n/a") list.comms[row.pid] = names.second;
        list.facts.push_back({std::nullopt, names.second == "n/a" && row.pid != 0, {}});
        list.rows.push_back(std::move(row));
    }
    list.recognised = legend || !list.rows.empty();
    list.damaged = list.recognised && unread > 0;
    // The tool prints its header, its rows and a count of them, or "No inhibitors." alone:
    // a legend with a part missing, or a count that is not the rows, was cut off.
    const bool noneAlone = footer && footer->size() == 2 && !header && list.rows.empty();
    list.cutOff = legend && !noneAlone && (!header || !footer || footerCount(*footer) != list.rows.size());
    return list;
}

// A saved tool listing's reading, in its own words.
Reading listingReading(const LinuxReading& reading) {
    AssertionsSnapshot snapshot = classifyReading(reading);
    snapshot.words = &linuxSavedListingWords();
    return Reading::of({std::move(snapshot), std::nullopt});
}

std::optional<Reading> readInhibitList(std::string& text, Timestamp modified, bool) {
    InhibitList list = inhibitList(text);
    if (!list.recognised) return std::nullopt;
    if (list.damaged) return Reading::unreadable(linuxwords::kSavedInhibitListDamaged);
    if (list.cutOff) return Reading::unreadable(linuxwords::kSavedInhibitListCutOff);
    LinuxReading reading = readingOfFile(SourceId::logind, modified);
    reading.logindInhibitors = std::move(list.rows);
    reading.lockFacts = std::move(list.facts);
    reading.userNames = std::move(list.users);
    for (auto& [pid, comm] : list.comms) reading.processes[pid].comm = std::move(comm);
    return listingReading(reading);
}

// ---- gnome-session-inhibit -l -------------------------------------------------------------
//
//   org.gnome.Totem: Playing a video (suspend, idle)
//
// or "No inhibitors". The reason may hold anything, brackets too: the flags are the last
// bracket of the line, in gnome-session's own words.

constexpr std::string_view kNoGnomeInhibitors = "No inhibitors";

std::optional<std::uint32_t> gnomeFlag(std::string_view word) {
    if (word == "logout") return 1u;
    if (word == "switch-user") return 2u;
    if (word == "suspend") return 4u;
    if (word == "idle") return 8u;
    if (word == "automount") return 16u;
    return std::nullopt;
}

// "APP: REASON (flag, flag)": the app id has no blanks, the flags close the line.
std::optional<GnomeInhibitor> inhibitorOf(std::string_view line) {
    line = text::trimWhiteSpace(line);
    const std::size_t colon = line.find(": ");
    const std::size_t open = line.rfind(" (");
    if (colon == 0 || colon == std::string_view::npos || open == std::string_view::npos || open < colon ||
        line.back() != ')') {
        return std::nullopt;
    }
    GnomeInhibitor row;
    row.appId = std::string(line.substr(0, colon));
    if (row.appId.find_first_of(" \t") != std::string::npos) return std::nullopt;
    row.reason = std::string(line.substr(colon + 2, open > colon + 2 ? open - colon - 2 : 0));
    for (std::string_view word : text::split(line.substr(open + 2, line.size() - open - 3), ", ")) {
        const auto flag = gnomeFlag(word);
        if (!flag) return std::nullopt;
        row.flags |= *flag;
    }
    return row;
}

std::optional<std::vector<GnomeInhibitor>> gnomeList(std::string_view text) {
    const std::vector<std::string_view> lines = nonBlankLines(text);
    if (lines.size() == 1 && text::trimWhiteSpace(lines.front()) == kNoGnomeInhibitors) {
        return std::vector<GnomeInhibitor>{};
    }
    if (lines.empty()) return std::nullopt;
    std::vector<GnomeInhibitor> rows;
    for (std::string_view line : lines) {
        auto row = inhibitorOf(line);
        if (!row) return std::nullopt;
        rows.push_back(std::move(*row));
    }
    return rows;
}

std::optional<Reading> readGnomeList(std::string& text, Timestamp modified, bool) {
    auto rows = gnomeList(text);
    if (!rows) return std::nullopt;
    LinuxReading reading = readingOfFile(SourceId::gnomeSession, modified);
    reading.gnomeInhibitors = std::move(*rows);
    return listingReading(reading);
}

// ---- Lullwick's Details JSON of a Linux reading -----------------------------------------------

using Json = nlohmann::json;

std::optional<std::string> optionalText(const Json& row, const char* key) {
    const auto it = row.find(key);
    if (it == row.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::string textOr(const Json& row, const char* key) { return optionalText(row, key).value_or(std::string()); }

// A list of names from the file, each shown as text only: they reach headlines and reports.
std::vector<std::string> shownTexts(const Json& document, const char* key) {
    std::vector<std::string> out;
    const auto it = document.find(key);
    if (it == document.end() || !it->is_array()) return out;
    for (const Json& each : *it) {
        if (each.is_string()) out.push_back(text::shown(each.get<std::string>()));
    }
    return out;
}

bool isKindKey(const Json& key, std::string_view name) { return key.is_string() && key.get<std::string>() == name; }

// A row as the report gave it, with every text the window shows.
Assertion rowOf(const std::shared_ptr<KeptText>& text, const Json& row) {
    ClassifiedRow facts;
    facts.source = textOr(row, "source");
    facts.what = textOr(row, "assertionType");
    facts.mode = textOr(row, "mode");
    // A pid the report could have written: no number past what a pid holds.
    if (const auto pid = row.find("pid");
        pid != row.end() && pid->is_number_unsigned() && pid->get<std::uint64_t>() <= std::uint64_t(INT64_MAX)) {
        facts.pid = static_cast<Pid>(pid->get<std::uint64_t>());
    }
    if (const auto blocks = row.find("blocks"); blocks != row.end() && blocks->is_array()) {
        for (const Json& kind : *blocks) {
            for (SleepKind each : allSleepKinds) {
                if (isKindKey(kind, kindKey(each))) facts.blocks.add(each);
            }
        }
    }
    if (const auto helper = row.find("expectedHelper"); helper != row.end() && helper->is_boolean()) {
        facts.expectedHelper = helper->get<bool>();
    }
    facts.title = textOr(row, "headline");
    // The report writes the pid into the process line; the row makes it from its pid.
    facts.activity = textOr(row, "processLine");
    if (facts.pid) {
        const std::string pidPart = " (pid " + std::to_string(*facts.pid) + ")";
        if (facts.activity.starts_with(pidPart)) facts.activity.erase(0, pidPart.size());
    }
    facts.note = optionalText(row, "note");
    facts.timeHeld = textOr(row, "heldFor");
    facts.reasonLine = optionalText(row, "reasonLine");
    facts.explanation = optionalText(row, "explanation");
    facts.callToAction = optionalText(row, "action");

    return linuxdesktop::rowOf(text, std::move(facts), textOr(row, "processName"), optionalText(row, "name"));
}

// A live reading, or a saved tool listing that holds one source's list.
bool isLinuxOrigin(std::string_view origin) {
    return origin == linuxWords().options.originKey || origin == linuxSavedListingWords().options.originKey;
}

std::optional<Reading> readJson(std::string& text, Timestamp, bool) {
    const auto parsed = savedreading::lullwickDocument(text);
    if (!parsed || parsed->kind.report != "details" || !isLinuxOrigin(parsed->kind.origin)) return std::nullopt;
    const Json& document = parsed->document;
    const Reading damaged = Reading::unreadable(linuxwords::kSavedJsonDamaged);
    const auto sections = document.find("sections");
    const auto rows = document.find("rows");
    const auto captured = optionalText(document, "capturedAt");
    const auto capturedAt = captured ? parseIso8601(*captured) : std::nullopt;
    if (sections == document.end() || !sections->is_array() || rows == document.end() || !rows->is_array() ||
        !capturedAt) {
        return damaged;
    }
    AssertionsSnapshot snapshot;
    snapshot.words = parsed->kind.origin == linuxWords().options.originKey ? &linuxWords() : &linuxSavedListingWords();
    snapshot.capturedAt = *capturedAt;
    for (const Json& section : *sections) {
        if (!section.is_object()) return damaged;
        snapshot.rawSections.push_back({text::shown(textOr(section, "heading")), textOr(section, "text"), {}});
    }
    const auto rowsText = std::make_shared<KeptText>();
    for (const Json& row : *rows) {
        if (!row.is_object()) return damaged;
        snapshot.assertions.push_back(rowOf(rowsText, row));
    }
    snapshot.sourceLines = shownTexts(document, "sources");
    snapshot.unseen = shownTexts(document, "unseen");
    snapshot.blindSpots = shownTexts(document, "blindSpots");
    keepSectionsAsRawOutput(snapshot);
    return Reading::of({std::move(snapshot), std::nullopt});
}

// ---- Lullwick's Summary JSON of a Linux reading ------------------------------------------
//
// It holds the Summary whole (each row with the lines it shows, the sources as read), so
// it opens as that Summary; the Details it leaves out are named as not in the file.
std::optional<Reading> readSummaryJson(std::string& text, Timestamp, bool) {
    const auto parsed = savedreading::lullwickDocument(text);
    if (!parsed || parsed->kind.report != "summary" || !isLinuxOrigin(parsed->kind.origin)) return std::nullopt;
    const Json& document = parsed->document;
    const auto rows = savedreading::summaryDocumentRows(document);
    const auto captured = optionalText(document, "capturedAt");
    const auto capturedAt = captured ? parseIso8601(*captured) : std::nullopt;
    if (!rows || !capturedAt) return Reading::unreadable(linuxwords::kSavedJsonDamaged);

    AssertionsSnapshot snapshot;
    snapshot.words = parsed->kind.origin == linuxWords().options.originKey ? &linuxWords() : &linuxSavedListingWords();
    snapshot.capturedAt = *capturedAt;
    const auto rowsText = std::make_shared<KeptText>();
    for (const savedreading::SummaryDocumentRow& each : *rows) {
        Assertion row = rowOf(rowsText, *each.row);
        row.blocks = each.listedUnder;
        row.listedUnder = each.listedUnder;
        row.expectedHelper = each.expectedHelper;
        snapshot.assertions.push_back(std::move(row));
    }
    snapshot.sourceLines = shownTexts(document, "sources");
    snapshot.unseen = shownTexts(document, "unseen");
    snapshot.blindSpots = shownTexts(document, "blindSpots");
    snapshot.rawSections = {
        {std::string(savedreading::kSummaryJsonDetailsHeading), std::string(savedreading::kSummaryJsonHoldsNoDetails) + "\n", {}},
        {std::string(linuxwords::kSourcesHeading), text::join(snapshot.sourceLines, "\n") + "\n", {}}};
    keepSectionsAsRawOutput(snapshot);
    return Reading::of({std::move(snapshot), std::nullopt});
}

}  // namespace

std::vector<savedreading::SavedReader> savedReaders() {
    return {&readJson, &readSummaryJson, &readInhibitList, &readGnomeList};
}

}  // namespace lullwick::linuxdesktop
