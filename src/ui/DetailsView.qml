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
    readonly property Flickable flickable: contentItem

    function escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;")
    }

    function fontStyle(family, pixelSize) {
        return "font-family:'" + family.replace(/'/g, "") + "';font-size:" + pixelSize + "px"
    }

    // A run's colour, resolved for the current appearance, and its weight.
    function runStyle(run) {
        return "color:" + Theme.cssNamed(run.color) + (run.bold ? ";font-weight:bold" : "")
    }

    // One line's runs.
    function lineHtml(runs) {
        let html = ""
        for (const run of runs) html += "<span style=\"" + view.runStyle(run) + "\">" + run.html + "</span>"
        return html
    }

    // Lines go into paragraphs of this many, one line break apart. Qt draws only the
    // paragraphs of a long text in view, but looks for them through every paragraph on
    // each frame of a scroll: a paragraph a line took 22 ms a frame for the Details of
    // 10,000 entries.
    property int linesAParagraph: 64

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

    // A table's rows, cell by cell, each row in its line's colour, its columns as
    // fitColumns gives them, so a long cell wraps inside itself, not across the table. A
    // table always opens its section's text, and the document drops the heading's space
    // below before a table, so the table keeps that space above itself.
    function tableHtml(rows, charWidth) {
        // Only a text with a table is built again when the width changes. The 8: the
        // document's own margin either side.
        const available = text.width - text.leftPadding - text.rightPadding - 8
        const widths = view.fitColumns(rows[0].columns, available, charWidth, charWidth)
        let html = "<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\" style=\"margin-top:18px\">"
        for (const row of rows) {
            const style = view.runStyle(row.runs.length > 0 ? row.runs[0] : { color: "primary", bold: false })
            html += "<tr>"
            for (let c = 0; c < row.cells.length; ++c) {
                // The gap between columns is the cell's own right padding.
                const last = c + 1 === row.cells.length
                const width = Math.floor((widths[c] ?? charWidth) + (last ? 0 : charWidth))
                html += "<td width=\"" + width + "\"" + (last ? "" : " style=\"padding-right:" + Math.floor(charWidth) + "px\"")
                        + "><span style=\"" + style + "\">" + view.escaped(row.cells[c]) + "</span></td>"
            }
            html += "</tr>"
        }
        return html + "</table>"
    }

    // The whole tab: the legend, then each section's heading and its lines, its table or
    // "(no output)".
    function documentHtml(details, texts, charWidth) {
        // A dimmed paragraph in the window's own font: the legend, "(no output)".
        const dimmed = (words, margins) => "<p style=\"" + view.fontStyle(Qt.application.font.family, Theme.body)
                                           + ";color:" + Theme.cssNamed("secondary") + margins + "\">"
                                           + view.escaped(words) + "</p>"
        let html = ""
        if (texts.detailsLegend.length > 0) html += dimmed(texts.detailsLegend, ";margin-bottom:18px")
        let rows = []
        let lines = []
        const flushLines = () => {
            for (let from = 0; from < lines.length; from += view.linesAParagraph) {
                html += "<p style=\"white-space:pre-wrap;margin:0\">"
                        + lines.slice(from, from + view.linesAParagraph).join("<br>") + "</p>"
            }
            lines = []
        }
        const flushRows = () => {
            if (rows.length > 0) html += view.tableHtml(rows, charWidth)
            rows = []
        }
        for (let i = 0; i <= details.count; ++i) {
            const entry = i < details.count ? details.get(i) : { kind: "end" }
            if (entry.kind === "cells") {
                flushLines()
                rows.push(entry)
                continue
            }
            flushRows()
            if (entry.kind === "line") {
                lines.push(view.lineHtml(entry.runs))
                continue
            }
            flushLines()
            if (entry.kind === "heading") {
                // 18 below whatever comes before it.
                const above = html.length > 0 ? 18 : 0
                html += "<p style=\"" + view.fontStyle(Qt.application.font.family, Theme.headline)
                        + ";font-weight:bold;margin-top:" + above + "px;margin-bottom:18px\">"
                        + view.escaped(entry.text) + "</p>"
            } else if (entry.kind === "noOutput") {
                html += dimmed(texts.noOutput, "")
            }
        }
        return html
    }

    clip: true
    contentWidth: availableWidth
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
    ScrollBar.vertical.policy: ScrollBar.AlwaysOn

    // The whole text, made again when the Details change (the controller says so), when
    // the appearance does, and, with a table, when the width does.
    readonly property string documentText: view.documentHtml(view.controller.details, view.controller.texts,
                                                             metrics.averageCharacterWidth)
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
        // Read, not typed in: a reader offers no editing.
        Accessible.readOnly: true
        Accessible.editable: false
        Accessible.multiLine: true
        Accessible.selectableText: true

        Rectangle {
            // The focus ring, over the view's edge, where it stays while the text scrolls.
            parent: view
            anchors.fill: parent
            anchors.margins: 2
            visible: text.activeFocus
            color: "transparent"
            radius: 4
            border.width: 2
            border.color: Theme.focusRing
            z: 10
        }

        FontMetrics {
            id: metrics
            font.family: Theme.monospaceFamily
            font.pixelSize: Theme.callout
        }
    }
}
