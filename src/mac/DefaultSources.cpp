#include "model/DefaultSources.h"

#include "mac/MacRestartSource.h"
#include "mac/PMSetService.h"

namespace lullwick {

std::shared_ptr<AssertionSource> defaultAssertionSource() { return std::make_shared<PMSetService>(); }

std::shared_ptr<RestartSource> defaultRestartSource() { return std::make_shared<MacRestartSource>(); }

}  // namespace lullwick
