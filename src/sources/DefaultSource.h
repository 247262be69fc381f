#pragma once

#include <memory>

#include "assertions/AssertionSource.h"

namespace lullwick {

// What Refresh and `lullwick-report summary` read when no saved listing is given: pmset
// on macOS, the desktop's services on Linux. Each platform's file defines it.
std::shared_ptr<AssertionSource> defaultAssertionSource();

}  // namespace lullwick
