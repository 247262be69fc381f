import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lullwick

// A Summary section's header: the open or closed chevron, the section's symbol, title and
// count. A button for the keyboard and the screen reader: Space or Enter opens and closes
// it, and it says its title, count and whether it is expanded.
Disclosure {
    id: sectionHeader
    property bool open
    property string title
    property string countText
    property string spokenName
    property string countColor: "secondary"
    property string symbol
    property string symbolColor: "primary"
    // Asked to open or close: by the keys, a click or a reader.
    signal toggled()
    // When the keyboard's focus comes to it: its list keeps it in view.
    signal focusEntered()

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    expanded: open
    accessibleName: spokenName
    // In the accessible tree as a button; the rest of what a reader hears is its own.
    Accessible.role: Accessible.Button

    activeFocusOnTab: true
    Keys.onSpacePressed: toggled()
    Keys.onReturnPressed: toggled()
    Keys.onEnterPressed: toggled()
    onActiveFocusChanged: if (activeFocus) focusEntered()
    onToggleRequested: toggled()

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
            symbol: sectionHeader.open ? "chevron.down" : "chevron.right"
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

    TapHandler { onTapped: sectionHeader.toggled() }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
