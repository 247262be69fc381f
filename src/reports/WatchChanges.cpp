#include "reports/WatchChanges.h"

#include <time.h>

#include <algorithm>

#include "base/Text.h"

namespace lullwick::watchchanges {

namespace {

bool readsNot(const AssertionsSnapshot& reading, std::string_view source) {
    return std::find(reading.unreadSources.begin(), reading.unreadSources.end(), source) != reading.unreadSources.end();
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

AssertionsSnapshot withUnreadKept(const AssertionsSnapshot& before, AssertionsSnapshot reading) {
    // A record copied out of its snapshot keeps its text alive.
    for (const Assertion& row : before.assertions) {
        if (readsNot(reading, row.source())) reading.assertions.push_back(row);
    }
    return reading;
}

std::chrono::milliseconds rereadDelay(int missed) {
    constexpr std::chrono::milliseconds first{1000};
    constexpr std::chrono::milliseconds most{15000};
    std::chrono::milliseconds delay = first;
    for (int i = 1; i < missed && delay < most; ++i) delay *= 2;
    return std::min(delay, most);
}

Changes between(const AssertionsSnapshot& before, const AssertionsSnapshot& after) {
    Changes changes = readingchanges::between(before, after);
    const auto onlyStoodIn = [&](const Assertion* row) {
        const std::string_view source = row->standsFor();
        return !source.empty() && readsNot(before, source) != readsNot(after, source);
    };
    std::erase_if(changes.added, onlyStoodIn);
    std::erase_if(changes.released, onlyStoodIn);
    return changes;
}

std::string addedLine(const Assertion& row, const Words& words, Timestamp at) {
    return clockTime(at) + "  + " + addedSentence(row, words);
}

std::string addedSentence(const Assertion& row, const Words& words) {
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
    return text::filled(sentence, {{"holder", holderName(row)}, {"kinds", kinds}, {"reason", reason}});
}

std::string releasedLine(const Assertion& row, const Words& words, Timestamp at) {
    return clockTime(at) + "  \u2212 " + releasedSentence(row, words);
}

std::string releasedSentence(const Assertion& row, const Words& words) {
    return text::filled(words.texts.watchReleased, {{"holder", holderName(row)}});
}

std::string unwatchedLine(const std::vector<std::string>& unwatched, const Words& words, Timestamp at) {
    if (unwatched.empty()) return noticeLine(words.texts.watchWatchedAgain, at);
    const std::string sources = text::join(unwatched, "; ");
    const std::string news = text::filled(words.texts.watchUnwatched, {{"sources", sources}});
    return noticeLine(text::shown(news, text::kShownLineBytes), at);
}

std::string unreadLine(const std::vector<std::string>& unseen, const Words& words, Timestamp at) {
    if (unseen.empty()) return noticeLine(words.texts.watchReadAgain, at);
    const std::string sources = text::join(unseen, ", ");
    const std::string news = text::filled(words.texts.watchUnread.value_or("{sources}"), {{"sources", sources}});
    return noticeLine(text::shown(news, text::kShownLineBytes), at);
}

std::string noticeLine(std::string_view text, Timestamp at) { return clockTime(at) + "  " + std::string(text); }

}  // namespace lullwick::watchchanges
