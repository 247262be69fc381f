import QtQuick
import QtQuick.Controls.impl
import QtQuick.Layouts
import Lullwick

// One named symbol, in the colour the screen asks for.
IconImage {
    // Each symbol stands beside words that say the same: the reader skips it.
    Accessible.ignored: true
    property string symbol
    property string colorName: "primary"
    property int size: Theme.symbolSize

    source: Appearance.iconSource(symbol)
    color: Theme.named(colorName)
    sourceSize.width: size
    sourceSize.height: size
    width: size
    height: size
    Layout.preferredWidth: size
    Layout.preferredHeight: size
}
