import QtQuick
import QtQuick.Controls
import Lullwick

// The Details tab: the two raw listings line for line, coloured by the adapters. One
// list of headings and lines, so only the lines in view are built.
ScrollView {
    id: view
    required property ContentController controller
    // What the page keys scroll.
    readonly property Flickable flickable: list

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

    // Each column as wide as its widest cell when the table fits; otherwise the widest
    // columns give way first, down to a few characters, and their cells wrap.
    function fitColumns(chars, available, charWidth, spacing) {
        const natural = chars.map(n => Math.max(n, 1) * charWidth)
        const room = available - spacing * Math.max(natural.length - 1, 0)
        const total = natural.reduce((a, b) => a + b, 0)
        if (total <= room) return natural
        const floor = 4 * charWidth
        // The largest cap that keeps the columns within the room.
        const sorted = natural.slice().sort((a, b) => a - b)
        let left = room
        let cap = floor
        for (let i = 0; i < sorted.length; ++i) {
            const share = left / (sorted.length - i)
            if (sorted[i] > share) {
                cap = Math.max(share, floor)
                break
            }
            left -= sorted[i]
        }
        return natural.map(w => Math.min(w, cap))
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
        // One stop for the keyboard: Up and Down go line by line, the page keys by page.
        activeFocusOnTab: true
        function scrollLines(lines) {
            const step = lines * Theme.callout * 1.5
            const top = originY - topMargin
            const bottom = Math.max(top, originY + contentHeight + bottomMargin - height)
            contentY = Math.max(top, Math.min(contentY + step, bottom))
        }
        Keys.onUpPressed: scrollLines(-1)
        Keys.onDownPressed: scrollLines(1)
        Accessible.role: Accessible.List
        Accessible.name: view.controller.tabs[2].title

        Rectangle {
            // The focus ring, over the view's edge.
            parent: view
            anchors.fill: parent
            anchors.margins: 2
            visible: list.activeFocus
            color: "transparent"
            radius: 4
            border.width: 2
            border.color: Theme.focusRing
            z: 10
        }
        topMargin: 20
        bottomMargin: 20

        // What the colours mean, in words, so no line's meaning is its colour alone.
        header: Label {
            objectName: "detailsLegend"
            x: 20
            width: list.width - 40
            visible: text.length > 0
            height: visible ? implicitHeight + 12 : 0
            text: view.controller.texts.detailsLegend
            textFormat: Text.PlainText
            font.pixelSize: Theme.callout
            color: Theme.secondary
            wrapMode: Text.Wrap
        }

        // One text item per entry, styled by its kind: a heading 18 below what comes
        // before it and 18 above its content, the "(no output)" placeholder, a line, or a
        // table row, whose cells sit in columns that fit the width and wrap each on its own.
        delegate: TextEdit {
            id: entry
            required property string kind
            required property int section
            required property string entryText
            required property var runs
            required property var cells
            required property var columns
            readonly property bool isLine: kind === "line"
            readonly property bool isCells: kind === "cells"
            objectName: kind
            x: 20
            width: list.width - 40
            height: isCells ? cellRow.implicitHeight : implicitHeight
            topPadding: kind === "heading" && section > 0 ? 18 : 0
            bottomPadding: kind === "heading" ? 18 : 0
            readOnly: true
            selectByMouse: isLine
            selectByKeyboard: isLine
            activeFocusOnPress: isLine
            textFormat: isLine ? TextEdit.RichText : TextEdit.PlainText
            wrapMode: isLine ? TextEdit.Wrap : TextEdit.NoWrap
            font.family: isLine || isCells ? Theme.monospaceFamily : Qt.application.font.family
            font.pixelSize: kind === "heading" ? Theme.headline : isLine || isCells ? Theme.callout : Theme.body
            font.bold: kind === "heading"
            color: kind === "noOutput" ? Theme.secondary : Theme.primary
            selectionColor: Theme.palette.highlight
            selectedTextColor: Theme.palette.highlightedText
            text: isLine ? view.lineHtml(runs) : kind === "heading" ? entryText
                         : isCells ? "" : view.controller.texts.noOutput

            Row {
                id: cellRow
                visible: entry.isCells
                spacing: cellMetrics.averageCharacterWidth
                readonly property var widths: entry.isCells
                    ? view.fitColumns(entry.columns, entry.width, cellMetrics.averageCharacterWidth, spacing) : []
                Repeater {
                    model: entry.isCells ? entry.cells : []
                    delegate: TextEdit {
                        required property string modelData
                        required property int index
                        objectName: "cell"
                        width: cellRow.widths[index] ?? 0
                        readOnly: true
                        selectByMouse: true
                        selectByKeyboard: true
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                        font: cellMetrics.font
                        color: entry.runs.length > 0 ? Theme.cssNamed(entry.runs[0].color) : Theme.primary
                        selectionColor: Theme.palette.highlight
                        selectedTextColor: Theme.palette.highlightedText
                        text: modelData
                    }
                }
            }
            FontMetrics {
                id: cellMetrics
                font.family: Theme.monospaceFamily
                font.pixelSize: Theme.callout
                font.bold: entry.isCells && entry.runs.length > 0 && entry.runs[0].bold
            }
        }
    }
}
