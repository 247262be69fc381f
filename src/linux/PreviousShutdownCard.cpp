#include "linux/LinuxRestartRanking.h"

#include <string>

#include "linux/LinuxRestartWords.h"
#include "base/Text.h"

// The previous shutdown's card: what its journal says held it up.
namespace lullwick::linuxrestart {

namespace {

namespace words = linuxrestart::words;

std::string unitLabel(const UnitStop& stop, const std::map<std::uint32_t, std::string>& userNames) {
    std::string label = stop.unit;
    if (stop.userUid) {
        const auto it = userNames.find(*stop.userUid);
        label += words::kUserUnitOf;
        label += it != userNames.end() && !it->second.empty() ? text::shown(it->second, 256)
                                                               : std::to_string(*stop.userUid);
        label += ")";
    }
    return label;
}

bool journalWasRead(const PreviousShutdown& shutdown) {
    return shutdown.access == JournalAccess::read || shutdown.access == JournalAccess::partlyReadable;
}

}  // namespace

std::vector<RestartFinding> previousShutdownFindings(const PreviousShutdown& shutdown,
                                                     const std::map<std::uint32_t, std::string>& userNames) {
    if (!journalWasRead(shutdown)) return {};
    const ShutdownRecord& record = shutdown.record;
    const std::optional<UnitStop> slowest = record.slowest();
    const bool slow = slowest && slowest->duration > kSlowStop;
    if (!slow && record.timedOut.empty() && record.delayLocks.empty()) return {};

    std::string title;
    if (slow) {
        title = std::string(words::kShutdownTitleHead) + words::durationWords(slowest->duration) +
                std::string(words::kShutdownTitleFor) + unitLabel(*slowest, userNames);
    } else if (!record.timedOut.empty()) {
        title = words::kShutdownTitleTimedOut;
    } else {
        title = words::kShutdownTitleDelay;
    }

    std::string detail;
    if (slowest) {
        detail += words::kShutdownSlowestHead;
        detail += unitLabel(*slowest, userNames);
        detail += words::kShutdownSlowestMid;
        detail += words::durationWords(slowest->duration);
        detail += words::kShutdownSlowestTail;
    }
    const auto list = [&detail](std::string_view head, const std::vector<std::string>& lines) {
        if (lines.empty()) return;
        detail += head;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0) detail += "\n";
            detail += words::kBullet;
            detail += lines[i];
        }
    };
    std::vector<std::string> lines;
    for (const UnitStop& stop : record.othersOver()) {
        lines.push_back(unitLabel(stop, userNames) + ": " + words::durationWords(stop.duration));
    }
    list(words::kShutdownOthersHead, lines);
    lines.clear();
    for (const UnitStop& stop : record.timedOut) {
        // systemd's line already starts with the unit's name.
        const std::string label = unitLabel(stop, userNames);
        lines.push_back(text::startsWith(stop.timeoutMessage, stop.unit + ":") && label == stop.unit
                            ? stop.timeoutMessage
                            : label + ": " + stop.timeoutMessage);
    }
    list(words::kShutdownTimedOutHead, lines);
    lines.clear();
    for (const UnitStop& stop : record.unfinished) {
        if (stop.duration > kSlowStop) {
            lines.push_back(unitLabel(stop, userNames) + ": " + words::durationWords(stop.duration));
        }
    }
    list(words::kShutdownUnfinishedHead, lines);
    lines.clear();
    for (const DelayLockLine& line : record.delayLocks) lines.push_back(line.message);
    list(words::kShutdownDelayHead, lines);
    // Without a slowest stop the detail starts with a list's blank line.
    while (text::startsWith(detail, "\n")) detail.erase(0, 1);

    // The advice names the unit to look into: the slow one, else the first that timed out.
    const UnitStop* named = slow ? &*slowest : (record.timedOut.empty() ? nullptr : &record.timedOut.front());
    std::string advice = named ? words::shutdownAdvice(named->unit, named->userUid.has_value())
                               : std::string(words::kShutdownDelayAdvice);
    return {RestartFinding::make(RestartSeverity::possible, std::string(words::kShutdownSource), std::move(title),
                                 std::move(detail), std::move(advice))};
}

std::string previousShutdownStatus(const PreviousShutdown& shutdown) {
    switch (shutdown.access) {
    case JournalAccess::notReadable:
        return std::string(words::kJournalNotReadable);
    case JournalAccess::noPreviousBoot:
        return std::string(words::kNoPreviousShutdown);
    case JournalAccess::noJournal:
        return std::string(words::kNoJournal);
    case JournalAccess::failed:
        return std::string(words::kJournalFailedPrefix) + shutdown.message;
    case JournalAccess::unreadableOutput:
        return std::string(words::kJournalOutputUnreadable);
    case JournalAccess::read:
    case JournalAccess::partlyReadable:
        break;
    }
    std::string status;
    if (shutdown.access == JournalAccess::partlyReadable) status = std::string(words::kJournalPartlyReadable) + " ";
    const std::optional<UnitStop> slowest = shutdown.record.slowest();
    if (!slowest) return status + std::string(words::kNothingSlow);
    status += slowest->duration > kSlowStop ? words::kHeldUpPrefix : words::kSlowestPrefix;
    status += unitLabel(*slowest, {});
    status += " (" + words::durationWords(slowest->duration) + ")";
    return status;
}

}  // namespace lullwick::linuxrestart
