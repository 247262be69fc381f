import QtQuick
import QtQuick.Controls

// The small indeterminate progress indicator. Fusion pads its ring by 6 pixels on
// every side, which would leave a dot in a control-sized box, so the ring fills it.
BusyIndicator {
    implicitWidth: 16
    implicitHeight: 16
    padding: 0
    running: visible
}
