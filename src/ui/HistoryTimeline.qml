import QtQuick
import QtQuick.Controls
import Lullwick

// The timeline of a span: the stretches awake, asleep, held awake and off as one bar,
// the lid above it, each wake and refusal below, and the hours under it, all where the
// model places them. One focusable picture that a screen reader reads out stretch by
// stretch. Its parts are made inside it, their parent from the start.
Item {
    id: timeline
    required property historyHostValue host
    readonly property int barTop: 16
    readonly property int barHeight: 18

    objectName: "historyTimeline"
    height: 62
    activeFocusOnTab: true
    Accessible.role: Accessible.Graphic
    Accessible.name: host.timelineName
    Accessible.description: host.timelineDescription

    FocusRing {
        target: timeline
        horizontalOutset: Theme.focusRingWidth
        topOutset: Theme.focusRingWidth
        radius: Theme.smallRadius
    }
    Rectangle {
        y: timeline.barTop
        width: timeline.width
        height: timeline.barHeight
        radius: Theme.smallRadius
        color: Theme.boxFill
    }
    Repeater {
        model: timeline.host.bars
        delegate: Rectangle {
            required property historyBarValue modelData
            readonly property HistoryTimeline line: parent as HistoryTimeline
            objectName: "historyBar"
            x: modelData.start * line.width
            y: line.barTop
            width: Math.max(1, modelData.width * line.width)
            height: line.barHeight
            color: Theme.withOpacity(Theme.named(modelData.color), modelData.strength)
        }
    }
    Repeater {
        model: timeline.host.marks
        delegate: Rectangle {
            required property historyMarkValue modelData
            readonly property HistoryTimeline line: parent as HistoryTimeline
            objectName: "historyMark"
            x: Math.round(modelData.at * line.width) - 1
            y: modelData.above ? line.barTop - 8 : line.barTop + line.barHeight
            width: 2
            height: 8
            color: Theme.named(modelData.color)
        }
    }
    Repeater {
        model: timeline.host.ticks
        delegate: Label {
            required property historyTickValue modelData
            readonly property HistoryTimeline line: parent as HistoryTimeline
            x: Math.max(0, Math.min(line.width - width, modelData.at * line.width - width / 2))
            y: line.barTop + line.barHeight + 10
            text: modelData.label
            textFormat: Text.PlainText
            font.pixelSize: Theme.caption
            color: Theme.secondary
            Accessible.ignored: true
        }
    }
}
