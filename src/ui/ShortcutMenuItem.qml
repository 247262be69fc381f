import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lullwick

// A menu item that shows its shortcut at its right, as desktop menus do, and tells a
// screen reader what it is.
MenuItem {
    id: item
    objectName: "shortcutMenuItem"
    // The shortcut as Qt writes it portably ("Ctrl+O"); shown as this system writes it.
    property string shortcut
    readonly property string shortcutText: shortcut === "" ? "" : Appearance.shortcutText(shortcut)

    Accessible.name: text
    Accessible.description: shortcutText
    contentItem: RowLayout {
        spacing: 28
        Label {
            text: item.text
            font: item.font
            color: item.highlighted ? item.palette.highlightedText : item.palette.windowText
            Layout.fillWidth: true
        }
        Label {
            objectName: "menuItemShortcut"
            text: item.shortcutText
            visible: text !== ""
            font: item.font
            color: item.highlighted ? item.palette.highlightedText : Theme.secondary
        }
    }
}
