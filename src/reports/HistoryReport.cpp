#include "reports/HistoryReport.h"

#include <initializer_list>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/Text.h"
#include "reports/JsonReports.h"

namespace lullwick::historyreport {

namespace {

using Json = nlohmann::ordered_json;
using Fill = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// A template with its {name} places filled in; a place with no value stays as it is.
std::string fill(std::string_view pattern, Fill values) {
    std::string out;
    std::size_t at = 0;
    while (at < pattern.size()) {
        const std::size_t open = pattern.find('{', at);
        if (open == std::string_view::npos) break;
        const std::size_t close = pattern.find('}', open);
        if (close == std::string_view::npos) break;
        out.append(pattern.substr(at, open - at));
        const std::string_view name = pattern.substr(open + 1, close - open - 1);
        bool filled = false;
        for (const auto& [key, value] : values) {
            if (key == name) {
                out.append(value);
                filled = true;
                break;
            }
        }
        if (!filled) out.append(pattern.substr(open, close - open + 1));
        at = close + 1;
    }
    out.append(pattern.substr(std::min(at, pattern.size())));
    return out;
}

// Pieces joined into one sentence: "; " between them and a full stop. Each template
// brings its own capital: a name from the record that begins a sentence keeps its case.
std::string sentence(const std::vector<std::string>& pieces) {
    std::string out;
    for (const std::string& piece : pieces) {
        if (piece.empty()) continue;
        if (!out.empty()) out += "; ";
        out += piece;
    }
    if (!out.empty() && out.back() != '.' && out.back() != '!' && out.back() != '?') out += '.';
    return out;
}

// What the record says, made safe to show and kept to a line.
std::string outside(std::string_view text) { return text::shown(text, 512); }

std::string holderText(const HistoryHolder& holder, const HistoryWords& words) {
    std::string who;
    const std::string process = outside(holder.process);
    const std::string pid = holder.pid ? std::to_string(*holder.pid) : std::string();
    if (!holder.user.empty() && holder.pid) {
        who = fill(words.holderWithUser, {{"process", process}, {"pid", pid}, {"user", outside(holder.user)}});
    } else if (holder.pid) {
        who = fill(words.holderPidOnly, {{"process", process}, {"pid", pid}});
    } else if (!process.empty()) {
        who = process;
    } else {
        who = std::string(words.holderUnnamed);
    }
    if (!holder.why.empty()) who = fill(words.holderWhy, {{"holder", who}, {"why", outside(holder.why)}});
    return who;
}

// A clause that begins a sentence: "the lid was closed" → "The lid was closed".
std::string capitalized(std::string clause) {
    if (!clause.empty() && clause[0] >= 'a' && clause[0] <= 'z') clause[0] = static_cast<char>(clause[0] - 'a' + 'A');
    return clause;
}

std::string triggerText(const HistoryFinding& f, const HistoryWords& words) {
    switch (f.trigger) {
        case HistoryTrigger::lid: return std::string(words.triggerLid);
        case HistoryTrigger::key: return fill(words.triggerKey, {{"key", f.detail}});
        case HistoryTrigger::request: return fill(words.triggerRequest, {{"action", f.detail}});
        case HistoryTrigger::idle: return std::string(words.triggerIdle);
    }
    return {};
}

std::string wakeReasonText(std::string_view raw, const HistoryWords& words) {
    if (words.wakeReason != nullptr) {
        const std::string_view plain = words.wakeReason(raw);
        if (!plain.empty()) return std::string(plain);
    }
    return outside(raw);
}

std::string wokeText(const HistoryFinding& f, const HistoryWords& words) {
    switch (f.wakeCause) {
        case HistoryWakeCause::recorded: return fill(words.wokeBecause, {{"reason", wakeReasonText(f.reason, words)}});
        case HistoryWakeCause::lid: return std::string(words.wokeLid);
        case HistoryWakeCause::key: return fill(words.wokeKey, {{"key", f.reason}});
        case HistoryWakeCause::unknown: return std::string(words.wokeUnknown);
    }
    return {};
}

std::string modeText(std::string_view mode) { return mode.empty() ? std::string() : " (" + outside(mode) + ")"; }

std::string findingSentence(const HistoryFinding& f, const HistoryWords& words) {
    switch (f.kind) {
        case HistoryFindingKind::slept: {
            std::vector<std::string> pieces;
            if (f.until) {
                pieces.push_back(fill(words.slept, {{"duration", duration(f.duration)}, {"mode", modeText(f.detail)}}));
            } else {
                pieces.push_back(fill(words.stillAsleep, {{"mode", modeText(f.detail)}}));
            }
            if (f.briefWakes == 1) pieces.emplace_back(words.sleptBrieflyOnce);
            if (f.briefWakes > 1) pieces.push_back(fill(words.sleptBriefly, {{"count", std::to_string(f.briefWakes)}}));
            if (f.until) pieces.push_back(wokeText(f, words));
            return sentence(pieces);
        }
        case HistoryFindingKind::briefWake: {
            const std::string reason = f.reason.empty() ? std::string() : " (" + wakeReasonText(f.reason, words) + ")";
            return sentence({fill(words.briefWake, {{"duration", duration(f.duration)}, {"reason", reason}})});
        }
        case HistoryFindingKind::didNotSleep: {
            std::vector<std::string> pieces;
            const std::string trigger = capitalized(triggerText(f, words));
            if (f.holder.known()) {
                pieces.push_back(fill(words.didNotSleep, {{"trigger", trigger}, {"holder", holderText(f.holder, words)}}));
            } else {
                pieces.push_back(fill(words.didNotSleepUnknown, {{"trigger", trigger}}));
            }
            if (f.until && f.duration > Seconds{0}) pieces.push_back(fill(words.awakeFor, {{"duration", duration(f.duration)}}));
            return sentence(pieces);
        }
        case HistoryFindingKind::sleepFailed:
            if (f.reason.empty()) return sentence({std::string(words.sleepFailedNoReason)});
            return sentence({fill(words.sleepFailed, {{"reason", outside(f.reason)}})});
        case HistoryFindingKind::heldLong: {
            std::vector<std::string> pieces{
                fill(words.heldLong, {{"holder", holderText(f.holder, words)}, {"duration", duration(f.duration)}})};
            if (!f.until) pieces.emplace_back(words.stillHeld);
            return sentence(pieces);
        }
        case HistoryFindingKind::delayLock:
            return sentence({fill(words.delayLock, {{"holder", holderText(f.holder, words)}})});
        case HistoryFindingKind::shutdown: {
            std::vector<std::string> pieces{fill(words.shutdown, {{"action", f.detail}, {"duration", duration(f.duration)}})};
            if (!f.unit.empty()) {
                std::string unit = fill(words.shutdownUnit, {{"unit", outside(f.unit)}, {"duration", duration(f.unitTook)}});
                if (f.unitTimedOut) unit += words.stopTimedOut;
                pieces.push_back(std::move(unit));
            }
            return sentence(pieces);
        }
        case HistoryFindingKind::booted:
            return sentence({std::string(words.booted)});
    }
    return {};
}

std::string whenText(const HistoryFinding& f, const LocaleSettings& zone) {
    std::string when = formatWeekdayTime(f.at, zone);
    const bool span = f.kind == HistoryFindingKind::slept || f.kind == HistoryFindingKind::heldLong ||
                      f.kind == HistoryFindingKind::didNotSleep;
    if (!span || !f.until) return when;
    const std::string until = formatWeekdayTime(*f.until, zone);
    if (until != when) when += " – " + until;
    return when;
}

std::string headlineText(const HostStory& host, const HistoryWords& words, const LocaleSettings& zone) {
    const HistoryFinding* f = host.headlineFinding ? &host.findings[*host.headlineFinding] : nullptr;
    switch (host.headline) {
        case HistoryHeadline::didNotSleep: {
            const std::string time = formatWeekdayTime(f->at, zone);
            if (f->holder.known()) {
                return fill(words.headlineDidNotSleep,
                            {{"trigger", triggerText(*f, words)}, {"time", time}, {"holder", holderText(f->holder, words)}});
            }
            return fill(words.headlineDidNotSleepUnknown, {{"trigger", triggerText(*f, words)}, {"time", time}});
        }
        case HistoryHeadline::sleepFailed:
            return fill(words.headlineFailed,
                        {{"time", formatWeekdayTime(f->at, zone)},
                         {"reason", f->reason.empty() ? std::string(words.sleepFailedNoReason) : outside(f->reason)}});
        case HistoryHeadline::slowShutdown: {
            const std::string time = formatWeekdayTime(f->at, zone), took = duration(f->duration);
            if (f->unit.empty()) {
                return fill(words.headlineSlowShutdownNoUnit, {{"action", f->detail}, {"time", time}, {"duration", took}});
            }
            return fill(words.headlineSlowShutdown,
                        {{"action", f->detail}, {"time", time}, {"duration", took}, {"unit", outside(f->unit)}});
        }
        case HistoryHeadline::slept: {
            std::string line = host.sleeps == 1
                                   ? fill(words.headlineSleptOnce, {{"total", duration(host.asleep)}})
                                   : fill(words.headlineSlept, {{"count", std::to_string(host.sleeps)},
                                                                {"total", duration(host.asleep)}});
            if (host.briefWakes == 1) line += words.headlineBriefWakeOnce;
            if (host.briefWakes > 1) line += fill(words.headlineBriefWakes, {{"count", std::to_string(host.briefWakes)}});
            return line;
        }
        case HistoryHeadline::awake: return std::string(words.headlineAwake);
        case HistoryHeadline::nothing: return std::string(words.headlineNothing);
    }
    return {};
}

std::string_view stateName(HistoryState state) {
    switch (state) {
        case HistoryState::awake: return "awake";
        case HistoryState::asleep: return "asleep";
        case HistoryState::heldAwake: return "heldAwake";
        case HistoryState::off: return "off";
    }
    return "awake";
}

std::string_view markName(HistoryMarkKind kind) {
    switch (kind) {
        case HistoryMarkKind::lidClosed: return "lidClosed";
        case HistoryMarkKind::lidOpened: return "lidOpened";
        case HistoryMarkKind::wake: return "wake";
        case HistoryMarkKind::briefWake: return "briefWake";
        case HistoryMarkKind::refused: return "refused";
        case HistoryMarkKind::failed: return "failed";
        case HistoryMarkKind::shutdown: return "shutdown";
        case HistoryMarkKind::boot: return "boot";
    }
    return "wake";
}

std::string_view findingName(HistoryFindingKind kind) {
    switch (kind) {
        case HistoryFindingKind::slept: return "slept";
        case HistoryFindingKind::briefWake: return "briefWake";
        case HistoryFindingKind::didNotSleep: return "didNotSleep";
        case HistoryFindingKind::sleepFailed: return "sleepFailed";
        case HistoryFindingKind::heldLong: return "heldLong";
        case HistoryFindingKind::delayLock: return "delayLock";
        case HistoryFindingKind::shutdown: return "shutdown";
        case HistoryFindingKind::booted: return "booted";
    }
    return "slept";
}

std::string_view headlineName(HistoryHeadline headline) {
    switch (headline) {
        case HistoryHeadline::didNotSleep: return "didNotSleep";
        case HistoryHeadline::sleepFailed: return "sleepFailed";
        case HistoryHeadline::slowShutdown: return "slowShutdown";
        case HistoryHeadline::slept: return "slept";
        case HistoryHeadline::awake: return "awake";
        case HistoryHeadline::nothing: return "nothing";
    }
    return "nothing";
}

std::string_view triggerName(HistoryTrigger trigger) {
    switch (trigger) {
        case HistoryTrigger::lid: return "lid";
        case HistoryTrigger::key: return "key";
        case HistoryTrigger::request: return "request";
        case HistoryTrigger::idle: return "idle";
    }
    return "request";
}

std::string_view wakeCauseName(HistoryWakeCause cause) {
    switch (cause) {
        case HistoryWakeCause::unknown: return "unknown";
        case HistoryWakeCause::recorded: return "recorded";
        case HistoryWakeCause::lid: return "lid";
        case HistoryWakeCause::key: return "key";
    }
    return "unknown";
}

Json orNull(std::string_view text) { return text.empty() ? Json(nullptr) : Json(outside(text)); }

Json holderJson(const HistoryHolder& holder) {
    if (!holder.known()) return nullptr;
    return Json{{"process", orNull(holder.process)},
                {"pid", holder.pid ? Json(*holder.pid) : Json(nullptr)},
                {"user", orNull(holder.user)},
                {"uid", holder.uid ? Json(*holder.uid) : Json(nullptr)},
                {"why", orNull(holder.why)},
                {"what", orNull(holder.what)}};
}

}  // namespace

std::string duration(Seconds seconds) {
    const long long s = seconds.count();
    if (s < 60) return std::to_string(s) + " s";
    const long long minutes = s / 60, rest = s % 60;
    if (minutes < 10 && rest != 0) return std::to_string(minutes) + " min " + std::to_string(rest) + " s";
    if (minutes < 60) return std::to_string(minutes) + " min";
    const long long hours = minutes / 60, restMinutes = minutes % 60;
    if (restMinutes == 0) return std::to_string(hours) + " h";
    return std::to_string(hours) + " h " + std::to_string(restMinutes) + " min";
}

std::string spanLine(const HistoryStory& story, const LocaleSettings& zone) {
    return fill(story.words->spanLine,
                {{"from", formatFullDateShortTime(story.from, zone)}, {"to", formatFullDateShortTime(story.to, zone)}});
}

std::vector<HostLines> lines(const HistoryStory& story, const LocaleSettings& zone) {
    const HistoryWords& words = *story.words;
    std::vector<HostLines> out;
    for (const HostStory& host : story.hosts) {
        HostLines h;
        if (story.hosts.size() > 1) h.heading = outside(host.host.name.empty() ? host.host.id : host.host.name);
        h.headline = headlineText(host, words, zone);
        for (const HistoryFinding& f : host.findings) {
            StoryLine line;
            line.kind = f.kind;
            line.when = whenText(f, zone);
            line.sentence = findingSentence(f, words);
            for (const std::string& e : f.evidence) {
                if (!e.empty()) line.evidence.push_back(outside(e));
            }
            h.lines.push_back(std::move(line));
        }
        if (host.recordBegins) {
            h.unknowns.push_back(fill(words.recordBegins, {{"time", formatFullDateShortTime(*host.recordBegins, zone)}}));
        }
        if (host.headline == HistoryHeadline::nothing) h.unknowns.emplace_back(words.noEntries);
        out.push_back(std::move(h));
    }
    return out;
}

std::vector<std::string> notes(const HistoryStory& story) {
    std::vector<std::string> out;
    bool unknown = false;
    for (const HostStory& host : story.hosts) unknown = unknown || host.holderUnknown;
    if (unknown && !story.recordKept) out.emplace_back(story.words->noRecord);
    for (const std::string& note : story.notes) out.push_back(outside(note));
    return out;
}

std::string text(const HistoryStory& story, const LocaleSettings& zone) {
    std::string out(story.words->title);
    out += "\n" + spanLine(story, zone) + "\n";
    for (const HostLines& host : lines(story, zone)) {
        out += "\n";
        if (!host.heading.empty()) out += host.heading + "\n";
        out += host.headline + "\n";
        if (!host.lines.empty()) out += "\n";
        for (const StoryLine& line : host.lines) {
            out += "  " + line.when + "  " + line.sentence + "\n";
            for (const std::string& e : line.evidence) out += "      " + e + "\n";
        }
        for (const std::string& unknown : host.unknowns) out += "\n" + unknown + "\n";
    }
    const std::vector<std::string> shared = notes(story);
    if (!shared.empty()) out += "\n";
    for (const std::string& note : shared) out += note + "\n";
    return out;
}

std::string json(const HistoryStory& story, const LocaleSettings& zone) {
    const std::vector<HostLines> told = lines(story, zone);
    Json hosts = Json::array();
    for (std::size_t i = 0; i < story.hosts.size(); ++i) {
        const HostStory& host = story.hosts[i];
        const HostLines& text = told[i];
        Json stretches = Json::array();
        for (const HistoryStretch& s : host.stretches) {
            stretches.push_back({{"from", formatIso8601(s.from, zone)}, {"to", formatIso8601(s.to, zone)}, {"state", stateName(s.state)}});
        }
        Json marks = Json::array();
        for (const HistoryMark& m : host.marks) marks.push_back({{"at", formatIso8601(m.at, zone)}, {"kind", markName(m.kind)}});
        Json events = Json::array();
        for (std::size_t j = 0; j < host.findings.size(); ++j) {
            const HistoryFinding& f = host.findings[j];
            Json evidence = Json::array();
            for (const std::string& e : text.lines[j].evidence) evidence.push_back(e);
            Json event{{"kind", findingName(f.kind)},
                       {"at", formatIso8601(f.at, zone)},
                       {"until", f.until ? Json(formatIso8601(*f.until, zone)) : Json(nullptr)},
                       {"seconds", f.duration.count()},
                       {"text", text.lines[j].sentence},
                       {"detail", orNull(f.detail)},
                       {"reason", orNull(f.reason)},
                       {"holder", holderJson(f.holder)},
                       {"evidence", std::move(evidence)}};
            if (f.kind == HistoryFindingKind::slept || f.kind == HistoryFindingKind::briefWake) {
                event["wakeCause"] = wakeCauseName(f.wakeCause);
            }
            if (f.kind == HistoryFindingKind::slept) event["briefWakes"] = f.briefWakes;
            if (f.kind == HistoryFindingKind::didNotSleep) event["trigger"] = triggerName(f.trigger);
            if (f.kind == HistoryFindingKind::shutdown) {
                event["unit"] = orNull(f.unit);
                event["unitSeconds"] = f.unit.empty() ? Json(nullptr) : Json(f.unitTook.count());
                event["unitTimedOut"] = f.unitTimedOut;
            }
            events.push_back(std::move(event));
        }
        hosts.push_back(Json{{"id", orNull(host.host.id)},
                             {"name", orNull(host.host.name)},
                             {"headline", text.headline},
                             {"headlineKind", headlineName(host.headline)},
                             {"recordBegins", host.recordBegins ? Json(formatIso8601(*host.recordBegins, zone)) : Json(nullptr)},
                             {"sleeps", host.sleeps},
                             {"asleepSeconds", host.asleep.count()},
                             {"briefWakes", host.briefWakes},
                             {"holderUnknown", host.holderUnknown},
                             {"stretches", std::move(stretches)},
                             {"marks", std::move(marks)},
                             {"events", std::move(events)},
                             {"unknowns", text.unknowns}});
    }
    const Json document{{"schema", jsonreports::kSchemaVersion},
                        {"report", "history"},
                        {"origin", story.words->originKey},
                        {"source", outside(story.sourceName)},
                        {"from", formatIso8601(story.from, zone)},
                        {"to", formatIso8601(story.to, zone)},
                        {"recordKept", story.recordKept},
                        {"hosts", std::move(hosts)},
                        {"notes", notes(story)}};
    return document.dump(2, ' ', false, Json::error_handler_t::replace);
}

}  // namespace lullwick::historyreport
