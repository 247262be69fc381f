import QtQuick
import QtQuick.Controls.impl
import QtQuick.Layouts
import Lullwick

// One named symbol from the icon theme, in the colour the screen asks for.
IconImage {
    // Each symbol stands beside words that say the same: the reader skips it.
    Accessible.ignored: true
    property string symbol
    property string colorName: "primary"
    property int size: 16

    name: Appearance.iconName(symbol)
    color: Appearance.iconTinted(symbol) ? Theme.named(colorName) : "transparent"
    sourceSize: Qt.size(size, size)
    width: size
    height: size
    Layout.preferredWidth: size
    Layout.preferredHeight: size
}
