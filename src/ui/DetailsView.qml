import QtQuick
import QtQuick.Controls
import Lullwick

// The Details tab: the two raw listings line for line, coloured by the adapters. One
// list of headings and lines, so only the lines in view are built.
ScrollView {
    id: view
    required property ContentController controller

    // One row's runs as rich text; colours resolved for the current appearance.
    function lineHtml(runs) {
        let html = ""
        for (let i = 0; i < runs.length; ++i) {
            const run = runs[i]
            html += "<span style=\"color:" + Theme.cssNamed(run.color)
                    + (run.bold ? ";font-weight:bold" : "") + "\">" + run.html + "</span>"
        }
        return "<p style=\"white-space:pre-wrap;margin:0\">" + html + "</p>"
    }

    clip: true
    contentWidth: availableWidth
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
    ScrollBar.vertical.policy: ScrollBar.AlwaysOn

    ListView {
        id: list
        objectName: "detailsList"
        model: view.controller.details
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        topMargin: 20
        bottomMargin: 20

        // One text item per entry, styled by its kind: a heading 18 below what comes
        // before it and 18 above its content, the "(no output)" placeholder, or a line.
        delegate: TextEdit {
            required property string kind
            required property int section
            required property string entryText
            required property var runs
            readonly property bool isLine: kind === "line"
            objectName: kind
            x: 20
            width: list.width - 40
            topPadding: kind === "heading" && section > 0 ? 18 : 0
            bottomPadding: kind === "heading" ? 18 : 0
            readOnly: true
            selectByMouse: isLine
            selectByKeyboard: isLine
            activeFocusOnPress: isLine
            textFormat: isLine ? TextEdit.RichText : TextEdit.PlainText
            wrapMode: isLine ? TextEdit.Wrap : TextEdit.NoWrap
            font.family: isLine ? Theme.monospaceFamily : Qt.application.font.family
            font.pixelSize: kind === "heading" ? Theme.headline : isLine ? Theme.callout : Theme.body
            font.bold: kind === "heading"
            color: kind === "noOutput" ? Theme.secondary : Theme.primary
            selectionColor: Theme.palette.highlight
            selectedTextColor: Theme.palette.highlightedText
            text: isLine ? view.lineHtml(runs) : kind === "heading" ? entryText : view.controller.texts.noOutput
        }
    }
}
