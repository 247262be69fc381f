import QtQuick
import Lullwick

// The ring around the control that has the keyboard's focus: one look for every control.
// It is a child of the item it rings and reaches past its edges by the outsets (a negative
// outset draws it inside, on the control's face).
Rectangle {
    required property Item target
    property real horizontalOutset: 3
    property real topOutset: 3
    property real bottomOutset: topOutset

    visible: target.activeFocus
    x: -horizontalOutset
    y: -topOutset
    width: target.width + 2 * horizontalOutset
    height: target.height + topOutset + bottomOutset
    radius: Theme.controlRadius
    color: "transparent"
    border.width: Theme.focusRingWidth
    border.color: Theme.focusRing
}
