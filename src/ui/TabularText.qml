import QtQuick
import Lullwick

// A one-line text whose digits all take the width of the widest digit, so a number that
// changes does not make the text around it jump. Qt 6.4 cannot switch on a font's
// tabular figures, so each digit sits centred in a cell of that width instead; the runs
// between digits keep their own spacing.
Row {
    id: tabular
    property string text
    property font font
    property color color: Theme.primary

    FontMetrics {
        id: metrics
        font: tabular.font
    }

    readonly property real digitWidth: {
        let widest = 0
        for (let d = 0; d <= 9; ++d) widest = Math.max(widest, metrics.advanceWidth(String(d)))
        return Math.ceil(widest)
    }

    // Every digit on its own, everything else in runs.
    readonly property list<string> runs: tabular.text.match(/[0-9]|[^0-9]+/g) ?? []

    baselineOffset: cells.count > 0 && cells.itemAt(0) ? cells.itemAt(0).baselineOffset : metrics.ascent

    // The metrics' advance keeps a run's trailing space, which a Text's own width drops.
    function runWidth(run: string): real {
        return Math.ceil(metrics.advanceWidth(run))
    }

    // A cell is made inside this row, its parent from the start, and takes the font,
    // the colour and the widths from here.
    Repeater {
        id: cells
        model: tabular.runs
        delegate: Text {
            required property string modelData
            // The whole text is its holder's to say.
            Accessible.ignored: true
            readonly property TabularText line: parent as TabularText
            readonly property bool digit: modelData >= "0" && modelData <= "9" && modelData.length === 1
            text: modelData
            textFormat: Text.PlainText
            font: line.font
            color: line.color
            width: digit ? line.digitWidth : line.runWidth(modelData)
            horizontalAlignment: digit ? Text.AlignHCenter : Text.AlignLeft
        }
    }
}
