#pragma once

#include <memory>

#include "model/AssertionSource.h"
#include "model/ChangeWatch.h"
#include "model/HistorySwitch.h"
#include "model/Recorder.h"
#include "model/History.h"
#include "model/RestartSource.h"
#include "model/SavedReading.h"

namespace lullwick {

// What Refresh and `lullwick-report summary` read when no saved listing is given: pmset
// on macOS, the desktop's services on Linux. Each platform's file defines it.
std::shared_ptr<AssertionSource> defaultAssertionSource();
// What tells the live reading may have changed: the services' own signals, and a short
// poll of what sends none.
std::unique_ptr<ChangeWatch> defaultChangeWatch();
// What Analyze reads: the evidence the platform leaves of what holds a restart up.
std::shared_ptr<RestartSource> defaultRestartSource();
// What `lullwick-report record` runs, or why the platform has none.
std::variant<std::unique_ptr<Recorder>, NoRecorder> defaultRecorder(const Recorder::Settings& settings);
// What the window's offer to keep a history turns on and off; null where the platform
// keeps its history itself.
std::unique_ptr<HistorySwitch> defaultHistorySwitch();
// What the History tab and `lullwick-report history` read: the journal on Linux,
// `pmset -g log` on macOS.
std::shared_ptr<HistorySource> defaultHistorySource();

}  // namespace lullwick
