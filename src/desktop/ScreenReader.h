#pragma once

class QAccessibleEvent;

namespace lullwick {

// What the platform's accessibility bridge in Qt 6.4 drops or sends wrong, told to the
// screen reader directly (src/*/desktop): true when `event` has been told in full and Qt
// is to pass on nothing more of it.
bool tellScreenReader(QAccessibleEvent* event);

}  // namespace lullwick
