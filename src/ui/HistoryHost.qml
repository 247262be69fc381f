import QtQuick
import QtQuick.Controls
import Lullwick

// One machine's story: its name when there are several, the plain answer, the timeline
// with its legend, the story's lines and what the story cannot know. A line is made
// inside this column, its parent from the start, and takes its width from here.
Column {
    id: story
    required property historyHostValue host
    required property list<historyLegendValue> legend

    spacing: Theme.spacingXL

    Label {
        visible: text.length > 0
        text: story.host.heading
        textFormat: Text.PlainText
        font.pixelSize: Theme.title3
        font.weight: Font.DemiBold
        color: Theme.primary
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    Label {
        objectName: "historyHeadline"
        text: story.host.headline
        textFormat: Text.PlainText
        font.pixelSize: Theme.title3
        font.weight: Font.Medium
        color: Theme.named(story.host.headlineColor)
        wrapMode: Text.Wrap
        width: story.width
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    HistoryTimeline {
        width: story.width
        host: story.host
    }

    HistoryLegend {
        width: story.width
        legend: story.legend
    }

    Column {
        width: story.width
        spacing: story.spacing
        Accessible.role: Accessible.List
        Accessible.name: story.host.rowsName
        Repeater {
            model: story.host.rows
            delegate: HistoryRow {
                required property historyRowValue modelData
                required property int index
                objectName: "historyRow" + index
                width: (parent as Column).width
                row: modelData
            }
        }
    }

    Repeater {
        model: story.host.unknowns
        delegate: Label {
            required property string modelData
            text: modelData
            textFormat: Text.PlainText
            font.pixelSize: Theme.callout
            color: Theme.secondary
            wrapMode: Text.Wrap
            width: (parent as HistoryHost).width
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
