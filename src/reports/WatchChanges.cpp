#include "reports/WatchChanges.h"

#include <time.h>

#include <map>

#include "base/Text.h"

namespace lullwick::watchchanges {

// The fields that say which lock or assertion a row is, as one text. Not the time held
// or a listing's continuation lines (a timeout counting down): they change while the
// same row stays.
std::string rowIdentity(const Assertion& row) {
    std::string key;
    const auto add = [&key](std::string_view field) { key.append(field).push_back('\x1f'); };
    add(row.processName());
    add(row.pid ? std::to_string(*row.pid) : "");
    add(row.type());
    add(row.assertionID());
    add(row.namedReason().value_or("\x1e"));
    add(row.source());
    add(row.mode());
    return key;
}

namespace {

std::vector<const Assertion*> missingFrom(const std::vector<Assertion>& rows, const std::vector<Assertion>& other) {
    std::map<std::string, int> count;
    for (const Assertion& row : other) ++count[rowIdentity(row)];
    std::vector<const Assertion*> missing;
    for (const Assertion& row : rows) {
        int& left = count[rowIdentity(row)];
        if (left > 0) {
            --left;
        } else {
            missing.push_back(&row);
        }
    }
    return missing;
}

std::string clockTime(Timestamp at) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

// "idle system sleep, all system sleep and display sleep"
std::string kindsInWords(const Assertion& row) {
    std::vector<std::string> names;
    for (SleepKind kind : allSleepKinds) {
        if (!row.blocks.has(kind)) continue;
        std::string name(kindTitle(kind));
        if (!name.empty()) name[0] = static_cast<char>(name[0] - 'A' + 'a');
        names.push_back(std::move(name));
    }
    std::string joined;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) joined += i + 1 == names.size() ? " and " : ", ";
        joined += names[i];
    }
    return joined;
}

std::string holderName(const Assertion& row) { return text::shown(row.processName()); }

}  // namespace

Changes between(const AssertionsSnapshot& before, const AssertionsSnapshot& after) {
    return {missingFrom(after.assertions, before.assertions), missingFrom(before.assertions, after.assertions)};
}

std::string addedLine(const Assertion& row, const Words& words, Timestamp at) {
    const PlatformTexts& texts = words.texts;
    const std::string kinds = kindsInWords(row);
    const std::optional<std::string_view> named = row.namedReason();
    const bool because = named && !named->empty();
    const std::string reason = because ? text::shown(*named) : std::string();
    std::string_view sentence;
    if (kinds.empty()) {
        sentence = because ? texts.watchNowHoldingBecause : texts.watchNowHolding;
    } else {
        sentence = because ? texts.watchNowBlockingBecause : texts.watchNowBlocking;
    }
    std::string line = clockTime(at) + "  + ";
    text::appendFilled(line, sentence, {{"holder", holderName(row)}, {"kinds", kinds}, {"reason", reason}});
    return line;
}

std::string releasedLine(const Assertion& row, const Words& words, Timestamp at) {
    std::string line = clockTime(at) + "  \u2212 ";
    text::appendFilled(line, words.texts.watchReleased, {{"holder", holderName(row)}});
    return line;
}

std::string unwatchedLine(const std::vector<std::string>& unwatched, const Words& words, Timestamp at) {
    if (unwatched.empty()) return noticeLine(words.texts.watchWatchedAgain, at);
    const std::string sources = text::join(unwatched, "; ");
    const std::string news = text::filled(words.texts.watchUnwatched, {{"sources", sources}});
    return noticeLine(text::shown(news, text::kShownLineBytes), at);
}

std::string noticeLine(std::string_view text, Timestamp at) { return clockTime(at) + "  " + std::string(text); }

}  // namespace lullwick::watchchanges
