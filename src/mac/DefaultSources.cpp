#include "model/DefaultSources.h"

#include "mac/MacRestartSource.h"
#include "mac/MacWords.h"
#include "mac/PmsetLogHistory.h"
#include "mac/PMSetService.h"
#include "mac/SavedListing.h"
#include "mac/StreamedChangeWatch.h"

namespace lullwick {

std::shared_ptr<AssertionSource> defaultAssertionSource() { return std::make_shared<PMSetService>(); }

std::shared_ptr<RestartSource> defaultRestartSource() { return std::make_shared<MacRestartSource>(); }

std::shared_ptr<HistorySource> defaultHistorySource() { return std::make_shared<PmsetLogHistorySource>(); }

// `pmset -g assertionslog` prints a line as each assertion is taken or released, for as
// long as it runs.
std::unique_ptr<ChangeWatch> defaultChangeWatch() {
    return std::make_unique<StreamedChangeWatch>(StreamedChangeWatch::Options{
        .executable = PMSetService::executablePath,
        .arguments = {"-g", "assertionslog"},
        .name = "pmset",
        .stopped = std::string(macwords::kWatchToolStopped),
        .cannotStart = std::string(macwords::kWatchToolCannotStart),
    });
}

std::variant<std::unique_ptr<Recorder>, NoRecorder> defaultRecorder(const Recorder::Settings&) {
    return NoRecorder{std::string(macwords::kRecordKeptByMacOS)};
}

// pmset keeps the history on a Mac: nothing to turn on.
std::unique_ptr<HistorySwitch> defaultHistorySwitch() { return nullptr; }

const savedreading::SavedReaders& savedreading::savedReaders() {
    static const SavedReaders known{maclisting::savedReaders(), macwords::kUnknownSavedFile};
    return known;
}

}  // namespace lullwick
