import QtQuick
import QtQuick.Controls
import Lullwick

// The Details tab: the raw listings line for line, coloured by the adapters, as one
// read-only text. One text, so a selection can run across lines and sections, the arrow
// keys move a caret through it with the view following, and a screen reader reads it as
// the text area it is.
ScrollView {
    id: view
    required property ContentController controller
    // What the page keys scroll.
    readonly property Flickable flickable: contentItem as Flickable

    clip: true
    contentWidth: availableWidth
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
    ScrollBar.vertical.policy: ScrollBar.AlwaysOn

    // The look the model makes the text in: the theme's colours for the current
    // appearance, the window's font, and what a table's columns are fitted to.
    property detailsLook look
    look.primary: Theme.cssNamed("primary")
    look.secondary: Theme.cssNamed("secondary")
    look.tertiary: Theme.cssNamed("tertiary")
    look.accent: Theme.cssNamed("accent")
    look.red: Theme.cssNamed("red")
    look.orange: Theme.cssNamed("orange")
    look.green: Theme.cssNamed("green")
    look.blue: Theme.cssNamed("blue")
    look.fontFamily: Application.font.family
    look.headlinePixels: Theme.headline
    look.bodyPixels: Theme.body
    look.characterWidth: metrics.averageCharacterWidth
    // The 8: the document's own margin either side.
    look.tableWidth: text.width - text.leftPadding - text.rightPadding - 8

    // The whole text, made again when the Details change, when the appearance does, and,
    // with a table, when the width does.
    readonly property string documentText: view.controller.details.document
    // A new text puts the caret at its start, and the view would follow it there: a live
    // change would throw the reader back to the top. The place read and the caret stay.
    onDocumentTextChanged: {
        const y = flickable.contentY
        const caret = text.cursorPosition
        text.text = documentText
        text.cursorPosition = Math.min(caret, text.length)
        flickable.contentY = Math.max(0, Math.min(y, flickable.contentHeight - flickable.height))
    }

    TextArea {
        id: text
        objectName: "detailsText"
        Component.onCompleted: text.text = view.documentText
        textFormat: TextEdit.RichText
        readOnly: true
        selectByMouse: true
        selectByKeyboard: true
        // The caret shows where the arrow keys read from, as in any read-only text view.
        cursorVisible: activeFocus
        activeFocusOnTab: true
        activeFocusOnPress: true
        wrapMode: TextEdit.Wrap
        // 20 from the view's edge: the document keeps a margin of 4 of its own.
        padding: 16
        font.family: Theme.monospaceFamily
        font.pixelSize: Theme.callout
        color: Theme.primary
        selectionColor: Theme.palette.highlight
        selectedTextColor: Theme.palette.highlightedText
        background: null
        Accessible.name: view.controller.tabs[2].title
        // Read, not typed in: a reader offers no editing. It reads the model's spoken lines.
        Accessible.readOnly: true
        Accessible.editable: false
        Accessible.multiLine: true
        Accessible.selectableText: true
        DetailsText.model: view.controller.details

        FocusRing {
            // The focus ring, over the view's edge, where it stays while the text scrolls.
            parent: view
            target: view
            horizontalOutset: -2
            topOutset: -2
            visible: text.activeFocus
            radius: Theme.smallRadius
            z: 10
        }

        // The model makes the text in the view's look.
        Binding {
            target: view.controller.details
            property: "look"
            value: view.look
            restoreMode: Binding.RestoreNone
        }

        FontMetrics {
            id: metrics
            font.family: Theme.monospaceFamily
            font.pixelSize: Theme.callout
        }
    }
}
