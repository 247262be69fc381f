import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lullwick

// A link-style button: a symbol and a label in the accent colour, no frame.
AbstractButton {
    id: link
    property string symbol

    implicitWidth: contentItem.implicitWidth
    implicitHeight: contentItem.implicitHeight
    hoverEnabled: true

    contentItem: RowLayout {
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
        }
    }
    // Its focus ring: links are reached with Tab like any button.
    background: Rectangle {
        visible: link.visualFocus
        x: -Theme.spacingXS
        y: -Theme.spacingXXS
        width: link.width + 2 * Theme.spacingXS
        height: link.height + 2 * Theme.spacingXXS
        radius: Theme.smallRadius
        color: "transparent"
        border.width: Theme.focusRingWidth
        border.color: Theme.focusRing
    }
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Link
    Accessible.name: text
    Accessible.onPressAction: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
