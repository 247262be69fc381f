import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lullwick

// A Summary section's header: the open or closed chevron, the section's symbol, title and
// count. A button for the keyboard and the screen reader: Space or Enter opens and closes
// it, and it says its title, count and whether it is expanded.
Disclosure {
    id: sectionHeader
    property string title
    property string countText
    property string countColor: "secondary"
    property string symbol
    property string symbolColor: "primary"
    // When the keyboard's focus comes to it: its list keeps it in view.
    signal focusEntered()

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    // In the accessible tree as a button; the rest of what a reader hears is its own.
    Accessible.role: Accessible.Button

    activeFocusOnTab: true
    Keys.onSpacePressed: toggleRequested()
    Keys.onReturnPressed: toggleRequested()
    Keys.onEnterPressed: toggleRequested()
    onActiveFocusChanged: if (activeFocus) focusEntered()

    // The focus ring, drawn around the whole header.
    FocusRing {
        objectName: "focusRing"
        target: sectionHeader
        horizontalOutset: Theme.spacingS
        topOutset: Theme.spacingXS
    }

    RowLayout {
        id: row
        width: sectionHeader.width
        spacing: Theme.spacingM

        Symbol {
            symbol: sectionHeader.expanded ? "chevron.down" : "chevron.right"
            colorName: "secondary"
            size: 12
        }
        Symbol {
            symbol: sectionHeader.symbol
            colorName: sectionHeader.symbolColor
            size: Theme.symbolSize
        }
        Label {
            text: sectionHeader.title
            textFormat: Text.PlainText
            font.pixelSize: Theme.title3
            font.weight: Font.DemiBold
            color: Theme.primary
        }
        Label {
            objectName: "countLabel"
            visible: text.length > 0
            text: sectionHeader.countText
            textFormat: Text.PlainText
            font.pixelSize: Theme.caption
            color: Theme.named(sectionHeader.countColor)
        }
        Item { Layout.fillWidth: true }
    }

    TapHandler { onTapped: sectionHeader.toggleRequested() }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
