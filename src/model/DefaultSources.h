#pragma once

#include <memory>

#include "model/AssertionSource.h"
#include "model/RestartSource.h"

namespace lullwick {

// What Refresh and `lullwick-report summary` read when no saved listing is given: pmset
// on macOS, the desktop's services on Linux. Each platform's file defines it.
std::shared_ptr<AssertionSource> defaultAssertionSource();
// What Analyze reads where the macOS evidence is not there: Linux's own records. Null on
// macOS, whose analysis reads pmset, the login log and the stall reports.
std::shared_ptr<RestartSource> defaultRestartSource();

}  // namespace lullwick
