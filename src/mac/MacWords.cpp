#include "mac/MacWords.h"

#include "mac/MacDetailsLines.h"
#include "mac/ProcessCatalog.h"

namespace lullwick {

const Words& macWords() {
    using namespace macwords;
    static const Words words{
        .originKey = kOriginKey,
        .liveSourceName = kLiveSourceName,
        .headlineClear = kHeadlineClear,
        // pmset's listing is read whole or not at all: a macOS reading is never partial.
        .headlineClearUnseen = {},
        .unseenSentence = {},
        .summaryReportHeadline = false,
        .reportOthersHeading = {},
        .reportSourcesHeading = {},
        .catalogue = &ProcessCatalog::find,

        .copyWithoutReading = false,

        .reading = kReading,
        .clickRefresh = kClickRefresh,
        .readingFailed = {},  // the macOS status says "Click Refresh to read pmset." then too
        .summaryIntro = kSummaryIntro,
        .kindExplanations = {kIdleSystemExplanation, kSystemExplanation, kDisplayExplanation},
        .othersTitle = kOthersTitle,
        .othersExplanation = kOthersExplanation,
        .openMonitor = kOpenMonitor,
        .openMonitorRowHelp = kOpenMonitorRowHelp,
        .whereToLookNextText = kWhereToLookNextText,
        .monitorTip = kMonitorTip,
        .caveatTitle = {},
        .caveatText = {},
        .settingsLinks =
            {
                {std::string(kLinkLockScreen), SettingsPane::lockScreen},
                {std::string(kLinkBattery), SettingsPane::battery},
                {std::string(kLinkBluetooth), SettingsPane::bluetooth},
                {std::string(kLinkSharing), SettingsPane::sharing},
            },
        // A Mac always has System Settings; its Details colours go unexplained, as described.
        .settingsAppMissing = {},

        .detailsLegend = {},
        .assertionsHeading = kAssertionsHeading,
        .settingsHeading = kSettingsHeading,
        .detailsLine = &macdetails::renderedLine,

        .restartIntro = kRestartIntro,
        .analyzing = kAnalyzing,
        .restartCaveatTitle = kRestartCaveatTitle,
        .restartCaveatText = kRestartCaveatText,
        .decodeLatest = kDecodeLatest,
        .decodeAgain = kDecodeAgain,
        .decodeCardSource = kStallSource,  // the stall report's finding
        .decodedPrefix = kDecodedPrefix,
        .decodedReportPrefix = kDecodedReportPrefix,
        // The macOS evidence is read whole or counts as absent: never incomplete.
        .verdictIncomplete = {},
        // One verdict however many causes are likely, as the macOS screens say it.
        .verdictLikelyMany = {},
        .watchStarted = kWatchStarted,
        .watchNowBlocking = kWatchNowBlocking,
        .watchNowHolding = kWatchNowHolding,
        .watchReleased = kWatchReleased,
        .watchUnwatched = kWatchUnwatched,
        .watchWatchedAgain = kWatchWatchedAgain,
        .watchUnread = kWatchUnread,
        .watchReadAgain = kWatchReadAgain,
    };
    return words;
}

}  // namespace lullwick
