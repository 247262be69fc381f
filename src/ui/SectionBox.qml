import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lullwick

// A collapsible group in a rounded box. The open state belongs to the screen, so the
// box only reports a toggle and shows what it is told.
Rectangle {
    id: box
    property bool open: true
    property string symbol
    property string symbolColor: "primary"
    property string title
    property string countText
    property string countColor: "secondary"
    default property alias content: body.data
    signal toggled()

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 28
    radius: 10
    color: Theme.withOpacity(Theme.secondary, 0.06)

    ColumnLayout {
        id: column
        x: 14
        y: 14
        width: box.width - 28
        spacing: 0

        RowLayout {
            id: headerRow
            objectName: "sectionHeader"
            Layout.fillWidth: true
            spacing: 8

            Symbol {
                symbol: box.open ? "chevron.down" : "chevron.right"
                colorName: "secondary"
                size: 12
            }
            Symbol {
                symbol: box.symbol
                colorName: box.symbolColor
                size: 16
            }
            Label {
                text: box.title
                textFormat: Text.PlainText
                font.pixelSize: Theme.title3
                font.weight: Font.DemiBold
                color: Theme.primary
            }
            Label {
                objectName: "countLabel"
                visible: box.countText.length > 0
                text: box.countText
                textFormat: Text.PlainText
                font.pixelSize: Theme.caption
                color: Theme.named(box.countColor)
            }
            Item { Layout.fillWidth: true }

            TapHandler { onTapped: box.toggled() }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
        }

        Column {
            id: body
            objectName: "sectionBody"
            visible: box.open
            Layout.fillWidth: true
            topPadding: 6
            spacing: 8
        }
    }
}
