#include "mac/MacWords.h"

#include "mac/MacDetailsLines.h"
#include "mac/ProcessCatalog.h"

namespace lullwick {

namespace {

// pmset's rows bring no texts of their own: the catalogue names the well-known
// processes, and the Details lines are coloured by assertion type.
class MacBehaviour final : public PlatformBehaviour {
public:
    const ProcessInfo* catalogueEntry(std::string_view processName) const override {
        return ProcessCatalog::find(processName);
    }
    LineRuns detailsLine(std::string_view line) const override { return macdetails::renderedLine(line); }
};

}  // namespace

const Words& macWords() {
    using namespace macwords;
    static const MacBehaviour behaviour;
    // pmset's listing is read whole or not at all: a macOS reading is never partial, so
    // there are no sentences for sources not seen, and the macOS evidence is never
    // incomplete. The Summary report holds the kinds' rows alone; a Mac always has System
    // Settings; its Details colours go unexplained on screen, as described, and are said in
// words only to a screen reader; and one verdict stands
    // however many causes are likely, as the macOS screens say it.
    static const Words words{
        .texts =
            {
                .liveSourceName = kLiveSourceName,
                .headlineClear = kHeadlineClear,
                .reading = kReading,
                // The status says "Click Refresh to read pmset." after a failed reading too.
                .clickRefresh = kClickRefresh,
                .summaryIntro = kSummaryIntro,
                .kindExplanations = {kIdleSystemExplanation, kSystemExplanation, kDisplayExplanation},
                .othersTitle = kOthersTitle,
                .othersExplanation = kOthersExplanation,
                .openMonitor = kOpenMonitor,
                .openMonitorRowHelp = kOpenMonitorRowHelp,
                .whereToLookNextText = kWhereToLookNextText,
                .monitorTip = kMonitorTip,
                .settingsLinks =
                    {
                        {std::string(kLinkLockScreen), SettingsPane::lockScreen},
                        {std::string(kLinkBattery), SettingsPane::battery},
                        {std::string(kLinkBluetooth), SettingsPane::bluetooth},
                        {std::string(kLinkSharing), SettingsPane::sharing},
                    },
                .detailsMeanings = {{"orange", false, kMeansCanKeepAwake},
                                    {"blue", false, kMeansBackground},
                                    {"primary", true, kMeansHeading}},
                .assertionsHeading = kAssertionsHeading,
                .settingsHeading = kSettingsHeading,
                .restartIntro = kRestartIntro,
                .analyzing = kAnalyzing,
                .restartCaveat = {kRestartCaveatTitle, kRestartCaveatText},
                .decodeLatest = kDecodeLatest,
                .decodeAgain = kDecodeAgain,
                .decodeCardSource = kStallSource,  // the stall report's finding
                .decodedLine = kDecodedLine,
                .decodedReportLine = kDecodedReportLine,
                .watchStarted = kWatchStarted,
                .watchNowBlocking = kWatchNowBlocking,
                .watchNowBlockingBecause = kWatchNowBlockingBecause,
                .watchNowHolding = kWatchNowHolding,
                .watchNowHoldingBecause = kWatchNowHoldingBecause,
                .watchReleased = kWatchReleased,
                .watchUnwatched = kWatchUnwatched,
                .watchWatchedAgain = kWatchWatchedAgain,
                .watchReadAgain = kWatchReadAgain,
            },
        .options =
            {
                .originKey = kOriginKey,
                .summaryReportHeadline = false,
                .copyWithoutReading = false,
            },
        .behaviour = &behaviour,
    };
    return words;
}

}  // namespace lullwick
