import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lullwick

// An icon and a text in one colour, like a platform label.
RowLayout {
    id: label
    property string symbol
    property alias text: caption.text
    property string colorName: "primary"
    property int pixelSize: Theme.body
    property int weight: Font.Normal
    property bool wrap: false
    // What the text is to a screen reader: text, or a heading.
    property int accessibleRole: Accessible.StaticText

    spacing: Theme.spacingS

    Symbol {
        symbol: label.symbol
        colorName: label.colorName
        size: Math.round(label.pixelSize * 1.15)
        Layout.alignment: label.wrap ? Qt.AlignTop : Qt.AlignVCenter
        Layout.topMargin: label.wrap ? 1 : 0
    }
    Label {
        id: caption
        color: Theme.named(label.colorName)
        font.pixelSize: label.pixelSize
        font.weight: label.weight
        textFormat: Text.PlainText
        wrapMode: label.wrap ? Text.Wrap : Text.NoWrap
        Layout.fillWidth: label.wrap
        Accessible.role: label.accessibleRole
        Accessible.name: text
    }
}
