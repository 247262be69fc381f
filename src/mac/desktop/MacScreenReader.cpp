#include "desktop/ScreenReader.h"

namespace lullwick {

// VoiceOver hears Qt's own events.
bool tellScreenReader(QAccessibleEvent*) { return false; }

}  // namespace lullwick
