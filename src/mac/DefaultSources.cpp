#include "model/DefaultSources.h"

#include "mac/MacRestartSource.h"
#include "mac/MacWords.h"
#include "mac/PMSetService.h"
#include "mac/SavedListing.h"

namespace lullwick {

std::shared_ptr<AssertionSource> defaultAssertionSource() { return std::make_shared<PMSetService>(); }

std::shared_ptr<RestartSource> defaultRestartSource() { return std::make_shared<MacRestartSource>(); }

const savedreading::SavedReaders& savedreading::savedReaders() {
    static const SavedReaders known{maclisting::savedReaders(), macwords::kUnknownSavedFile};
    return known;
}

}  // namespace lullwick
