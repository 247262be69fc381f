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
    background: null

    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
