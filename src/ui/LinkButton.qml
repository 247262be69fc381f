import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lullwick

// A link-style button: a symbol and a label in the accent colour, no frame.
AbstractButton {
    id: link
    property string symbol

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    hoverEnabled: true

    contentItem: RowLayout {
        id: row
        spacing: 6
        Symbol {
            symbol: link.symbol
            colorName: "accent"
            size: 14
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
        x: -4
        y: -2
        width: link.width + 8
        height: link.height + 4
        radius: 4
        color: "transparent"
        border.width: 2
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
