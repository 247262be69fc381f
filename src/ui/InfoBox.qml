import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lullwick

// A note in a tinted box: an information symbol with a title, and a paragraph below.
Rectangle {
    id: box
    property string title
    property string text

    implicitHeight: column.implicitHeight + 2 * Theme.boxPadding
    radius: Theme.boxRadius
    color: Theme.boxFill

    ColumnLayout {
        id: column
        x: Theme.boxPadding
        y: Theme.boxPadding
        width: box.width - 2 * Theme.boxPadding
        spacing: Theme.spacingS
        SymbolLabel {
            symbol: "info.circle"
            text: box.title
            accessibleRole: Accessible.Heading
            pixelSize: Theme.callout
            weight: Font.DemiBold
        }
        Label {
            text: box.text
            textFormat: Text.PlainText
            font.pixelSize: Theme.caption
            color: Theme.secondary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
}
