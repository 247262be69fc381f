#include "linux/LinuxWords.h"

#include <cerrno>

#include "linux/LinuxDetailsLines.h"
#include "linux/LinuxRestartWords.h"
#include "model/Words.h"

namespace lullwick {

std::string linuxwords::readingTimeLimitText(std::chrono::milliseconds limit) {
    // Whole seconds, rounded up: a limit is never said to be shorter than it is.
    const auto seconds = (limit.count() + 999) / 1000;
    return "no answer within the reading’s time limit of " + std::to_string(seconds) +
           (seconds == 1 ? " second" : " seconds");
}

std::string linuxwords::busUnreachable(bool systemBus, int error) {
    const std::string bus = systemBus ? "system bus" : "desktop session bus";
    switch (error) {
        case ENOMEDIUM:  // no address is set for it
        case ENOENT:     // its socket is not there
        case ECONNREFUSED:
            return "this session has no " + bus;
        case ETIMEDOUT:
            return "the " + bus + " didn’t answer in time";
        case EACCES:
        case EPERM:
            return "this session may not use the " + bus;
        default:
            return "the " + bus + " couldn’t be reached";
    }
}

std::string linuxwords::fileUnreadable(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return "not readable by this user";
        case ENOENT:
        case ENOTDIR:
            return "not there";
        case EISDIR:
            return "a folder, not a file";
        case ELOOP:
            return "a link that leads nowhere";
        default:
            return "couldn’t be read";
    }
}

const Words& linuxWords() {
    namespace restart = linuxrestart::words;
    using namespace linuxwords;
    static const Words words{
        .originKey = "linuxDesktop",
        .liveSourceName = "Linux live",
        .headlineClear = kHeadlineClear,
        .headlineClearUnseen = kHeadlineClearUnseen,
        .unseenSentence = kUnseenSentence,
        .summaryReportHeadline = true,
        .reportOthersHeading = kReportExpected,
        .reportSourcesHeading = kReportSources,
        .catalogue = nullptr,  // every row is filed with its own texts

        // An error is text too: a user asking for help can copy it.
        .copyWithoutReading = true,

        .reading = kReading,
        .clickRefresh = kClickRefresh,
        .readingFailed = kReadingFailed,
        .summaryIntro = kSummaryIntro,
        .kindExplanations = {kIdleSystemExplanation, kSystemExplanation, kDisplayExplanation},
        .othersTitle = kOthersTitle,
        .othersExplanation = kOthersExplanation,
        .openMonitor = kOpenSystemMonitor,
        .openMonitorRowHelp = kOpenSystemMonitorRowHelp,
        .whereToLookNextText = kWhereToLookNextText,
        .monitorTip = kSystemMonitorTip,
        .caveatTitle = kBlindSpotsTitle,
        .caveatText = kBlindSpotsText,
        // The same panes in the same order as on the Mac, with the desktop's own names.
        .settingsLinks =
            {
                {std::string(kLinkLockScreen), SettingsPane::lockScreen},
                {std::string(kLinkPower), SettingsPane::battery},
                {std::string(kLinkBluetooth), SettingsPane::bluetooth},
                {std::string(kLinkSharing), SettingsPane::sharing},
            },
        .settingsAppMissing = kSettingsAppMissing,

        .detailsLegend = kDetailsLegend,
        .assertionsHeading = kLogindHeading,
        .settingsHeading = kSettingsHeading,
        .detailsLine = &linuxdesktop::renderedLinuxLine,

        .restartIntro = restart::kIntro,
        .analyzing = restart::kAnalyzing,
        .restartCaveatTitle = restart::kCaveatTitle,
        .restartCaveatText = restart::kCaveat,
        .decodeLatest = restart::kReadLastShutdown,
        .decodeAgain = restart::kReadAgain,
        .decodeCardSource = restart::kShutdownSource,
        .decodedPrefix = {},  // the previous shutdown's line speaks for itself
        .decodedReportPrefix = "  ",
        .restartReportBareBlankLines = true,
        .verdictIncomplete = restart::kVerdictIncomplete,
        .verdictLikelyMany = restart::kVerdictLikelyMany,
        .watchStarted = kWatchStarted,
        .watchNowBlocking = kWatchNowBlocking,
        .watchNowHolding = kWatchNowHolding,
        .watchReleased = kWatchReleased,
        .watchUnwatched = kWatchUnwatched,
        .watchWatchedAgain = kWatchWatchedAgain,
    };
    return words;
}

const Words& linuxSavedListingWords() {
    static const Words words = [] {
        Words saved = linuxWords();
        // Its JSON says so, so that the report opens again with these words.
        saved.originKey = linuxwords::kSavedListingOrigin;
        saved.headlineClearUnseen = linuxwords::kHeadlineClearNotInFile;
        saved.unseenSentence = linuxwords::kNotInFileSentence;
        return saved;
    }();
    return words;
}

}  // namespace lullwick
