#include "model/DefaultSources.h"

#include "mac/MacRestartSource.h"
#include "mac/MacWords.h"
#include "mac/PMSetService.h"
#include "mac/SavedListing.h"
#include "model/PollingChangeWatch.h"

namespace lullwick {

std::shared_ptr<AssertionSource> defaultAssertionSource() { return std::make_shared<PMSetService>(); }

std::shared_ptr<RestartSource> defaultRestartSource() { return std::make_shared<MacRestartSource>(); }

// pmset announces nothing a program can wait on cheaply: it is read again every few
// seconds, and the reader compares.
std::unique_ptr<ChangeWatch> defaultChangeWatch() { return std::make_unique<PollingChangeWatch>(std::chrono::seconds(3)); }

const savedreading::SavedReaders& savedreading::savedReaders() {
    static const SavedReaders known{maclisting::savedReaders(), macwords::kUnknownSavedFile};
    return known;
}

}  // namespace lullwick
