#include "reports/WatchChanges.h"

#include <time.h>

#include "base/Text.h"

namespace lullwick::watchchanges {

namespace {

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

std::string addedLine(const Assertion& row, const Words& words, Timestamp at) {
    std::string line = clockTime(at) + "  + " + holderName(row);
    const std::string kinds = kindsInWords(row);
    if (kinds.empty()) {
        line += words.watchNowHolding;
    } else {
        line += std::string(words.watchNowBlocking) + kinds;
    }
    if (const auto reason = row.namedReason(); reason && !reason->empty()) {
        line += ": \u201c" + text::shown(*reason) + "\u201d";
    }
    return line;
}

std::string releasedLine(const Assertion& row, const Words& words, Timestamp at) {
    return clockTime(at) + "  \u2212 " + holderName(row) + std::string(words.watchReleased);
}

std::string noticeLine(std::string_view text, Timestamp at) { return clockTime(at) + "  " + std::string(text); }

}  // namespace lullwick::watchchanges
