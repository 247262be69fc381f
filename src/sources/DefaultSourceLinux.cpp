/*
 * Supplies the default assertion and restart sources on Linux, creating a new shared object on
 * each call.
 */
#include "sources/DefaultSource.h"

#include "sources/LinuxAssertionSource.h"
#include "sources/LinuxRestartSource.h"

namespace lullwick {

std::shared_ptr<AssertionSource> defaultAssertionSource() { return std::make_shared<LinuxAssertionSource>(); }

std::shared_ptr<RestartSource> defaultRestartSource() { return std::make_shared<LinuxRestartSource>(); }

}  // namespace lullwick
