#include "sources/DefaultSource.h"

#include "sources/LinuxAssertionSource.h"

namespace lullwick {

std::shared_ptr<AssertionSource> defaultAssertionSource() { return std::make_shared<LinuxAssertionSource>(); }

}  // namespace lullwick
