#include "linux/LinuxWords.h"

#include <cerrno>

#include "linux/LinuxDetailsLines.h"
#include "base/Sentence.h"
#include "linux/LinuxRestartWords.h"
#include "model/Words.h"

namespace lullwick {

std::string linuxwords::readingTimeLimitText(std::chrono::milliseconds limit) {
    // Whole seconds, rounded up: a limit is never said to be shorter than it is.
    const auto seconds = (limit.count() + 999) / 1000;
    return text::filled(seconds == 1 ? kTimeLimitSecond : kTimeLimitSeconds, {{"seconds", std::to_string(seconds)}});
}

std::string linuxwords::busUnreachable(bool systemBus, int error) {
    switch (error) {
        case ENOMEDIUM:  // no address is set for it
        case ENOENT:     // its socket is not there
        case ECONNREFUSED:
            return systemBus ? "this session has no system bus" : "this session has no desktop session bus";
        case ETIMEDOUT:
            return systemBus ? "the system bus didn’t answer in time" : "the desktop session bus didn’t answer in time";
        case EACCES:
        case EPERM:
            return systemBus ? "this session may not use the system bus"
                             : "this session may not use the desktop session bus";
        default:
            return systemBus ? "the system bus couldn’t be reached" : "the desktop session bus couldn’t be reached";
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

namespace {

// Every Linux row is filed with its own texts, so there is no catalogue to look in.
class LinuxBehaviour final : public PlatformBehaviour {
public:
    const ProcessInfo* catalogueEntry(std::string_view) const override { return nullptr; }
    LineRuns detailsLine(std::string_view line) const override { return linuxdesktop::renderedLinuxLine(line); }
};

}  // namespace

const Words& linuxWords() {
    namespace restart = linuxrestart::words;
    using namespace linuxwords;
    static const LinuxBehaviour behaviour;
    static const Words words{
        .texts =
            {
                .liveSourceName = "Linux live",
                .headlineClear = kHeadlineClear,
                .headlineClearUnseen = kHeadlineClearUnseen,
                .unseenSentence = kUnseenSentence,
                .headlineClearListed = kHeadlineClearListed,
                .blindSpotsSentence = kBlindSpotsSentence,
                .reportOthersHeading = kReportExpected,
                .reportSourcesHeading = kReportSources,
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
                .summaryCaveat = TitledText{kBlindSpotsTitle, kBlindSpotsText},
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
                .detailsMeanings = {{"orange", false, kMeansHoldsSleepOff},
                                    {"blue", false, kMeansDelaysSleep},
                                    {"secondary", false, kMeansBlocksNone},
                                    {"primary", true, kMeansColumnHeadings}},
                .assertionsHeading = kLogindHeading,
                .settingsHeading = kSettingsHeading,
                .restartIntro = restart::kIntro,
                .analyzing = restart::kAnalyzing,
                .restartCaveat = {restart::kCaveatTitle, restart::kCaveat},
                .decodeLatest = restart::kReadLastShutdown,
                .decodeAgain = restart::kReadAgain,
                .decodeCardSource = restart::kShutdownSource,
                // The previous shutdown's line speaks for itself.
                .decodedLine = "{process}",
                .decodedReportLine = "{process}",
                .verdictIncomplete = restart::kVerdictIncomplete,
                .verdictLikelyMany = restart::kVerdictLikelyMany,
                .watchStarted = kWatchStarted,
                .watchNowBlocking = kWatchNowBlocking,
                .watchNowBlockingBecause = kWatchNowBlockingBecause,
                .watchNowHolding = kWatchNowHolding,
                .watchNowHoldingBecause = kWatchNowHoldingBecause,
                .watchReleased = kWatchReleased,
                .watchUnwatched = kWatchUnwatched,
                .watchWatchedAgain = kWatchWatchedAgain,
                .watchUnread = kWatchUnread,
                .watchReadAgain = kWatchReadAgain,
            },
        .options =
            {
                .originKey = "linuxDesktop",
                .summaryReportHeadline = true,
                // An error is text too: a user asking for help can copy it.
                .copyWithoutReading = true,
                .restartReportBareBlankLines = true,
            },
        .behaviour = &behaviour,
    };
    return words;
}

const Words& linuxSavedListingWords() {
    static const Words words = [] {
        Words saved = linuxWords();
        // Its JSON says so, so that the report opens again with these words.
        saved.options.originKey = linuxwords::kSavedListingOrigin;
        saved.texts.headlineClearUnseen = linuxwords::kHeadlineClearNotInFile;
        saved.texts.unseenSentence = linuxwords::kNotInFileSentence;
        return saved;
    }();
    return words;
}

}  // namespace lullwick
