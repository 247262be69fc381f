import QtQuick
import QtQuick.Controls
import Lullwick

// A short text on a tinted rounded background; a capsule when `capsule` is set. Its text
// is `ink`, darkened or lightened where it would not read on the tint over `backdrop`.
Label {
    id: badge
    property color ink: Theme.secondary
    property color tint: Theme.secondary
    property real tintOpacity: 0.1
    // What the badge sits on.
    property color backdrop: Theme.boxBackground
    property bool capsule: false
    property real cornerRadius: Theme.controlRadius
    property string helpText

    textFormat: Text.PlainText
    color: Theme.readableOn(ink, Theme.over(Theme.withOpacity(tint, tintOpacity), backdrop))
    leftPadding: Theme.spacingM
    rightPadding: Theme.spacingM
    topPadding: Theme.spacingXXS
    bottomPadding: Theme.spacingXXS
    background: Rectangle {
        radius: badge.capsule ? height / 2 : badge.cornerRadius
        color: Theme.withOpacity(badge.tint, badge.tintOpacity)
    }

    // The tooltip's help, for a screen reader too.
    Accessible.description: helpText

    HoverHandler { id: hover }
    ToolTip.visible: badge.helpText.length > 0 && hover.hovered
    ToolTip.text: badge.helpText
    ToolTip.delay: Theme.toolTipDelay
}
