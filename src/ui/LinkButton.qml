import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lullwick

// A link: a symbol and a label in the accent colour, no frame; a stop for Tab, pressed by
// a click, Space or Enter. Not a Controls button: a button's role would take the place of
// the link's as a screen reader turns on.
Item {
    id: link
    property string symbol
    property string text
    readonly property bool hovered: hover.hovered
    readonly property bool pressed: tap.pressed
    signal clicked()

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    activeFocusOnTab: true

    // Its focus ring, a little outside the link.
    FocusRing {
        objectName: "focusRing"
        target: link
        horizontalOutset: Theme.spacingXS
        topOutset: Theme.spacingXXS
        radius: Theme.smallRadius
    }

    RowLayout {
        id: row
        spacing: Theme.spacingS
        Symbol {
            symbol: link.symbol
            colorName: "accent"
            size: Theme.smallSymbolSize
        }
        Label {
            text: link.text
            textFormat: Text.PlainText
            font.pixelSize: Theme.body
            font.underline: link.hovered
            color: link.pressed ? Qt.darker(Theme.accent, 1.3) : Theme.accent
            Accessible.ignored: true
        }
    }

    Accessible.role: Accessible.Link
    Accessible.name: text
    Accessible.focusable: true
    Accessible.onPressAction: clicked()
    Keys.onSpacePressed: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    TapHandler {
        id: tap
        onTapped: link.clicked()
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
}
