#include "model/DefaultSources.h"

#include "linux/LinuxAssertionSource.h"
#include "linux/LinuxRestartSource.h"

namespace lullwick {

std::shared_ptr<AssertionSource> defaultAssertionSource() { return std::make_shared<LinuxAssertionSource>(); }

std::shared_ptr<RestartSource> defaultRestartSource() { return std::make_shared<LinuxRestartSource>(); }

}  // namespace lullwick
