import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lullwick

// The History tab: what happened while the user was away. The span and Read Again, then
// for each machine the plain answer, a timeline of the span (awake, asleep, held awake,
// off; the lid and each wake as marks) and the story's lines with their evidence. Every
// place, colour and text comes from the history model; the tab only lays them out.
ScrollView {
    id: view
    required property ContentController controller
    readonly property HistoryModel history: controller.history
    // What the page keys scroll.
    readonly property Flickable flickable: contentItem as Flickable

    clip: true
    contentWidth: availableWidth
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

    // The first time the tab is shown, the history is read, away from the window.
    Component.onCompleted: view.history.load()

    Item {
        implicitWidth: view.availableWidth
        implicitHeight: column.implicitHeight + 2 * Theme.pageMargin

        Column {
            id: column
            x: Theme.pageMargin
            y: Theme.pageMargin
            width: parent.width - 2 * Theme.pageMargin
            spacing: Theme.blockSpacing

            RowLayout {
                width: column.width
                spacing: Theme.spacingXL
                Label {
                    objectName: "historySpan"
                    Layout.fillWidth: true
                    text: view.history.reading && !view.history.hasStory ? view.history.readingText : view.history.spanLine
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.callout
                    color: Theme.secondary
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                SmallSpinner {
                    objectName: "historySpinner"
                    visible: view.history.reading
                }
                PushButton {
                    objectName: "historyReadAgain"
                    text: view.history.readAgainLabel
                    help: view.history.readAgainHelp
                    symbol: "arrow.clockwise"
                    enabled: !view.history.reading
                    onClicked: view.history.readAgain()
                }
            }

            Label {
                objectName: "historyError"
                visible: text.length > 0
                text: view.history.error
                textFormat: Text.PlainText
                font.pixelSize: Theme.body
                color: Theme.red
                wrapMode: Text.Wrap
                width: column.width
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Repeater {
                model: view.history.hosts
                delegate: Column {
                    id: host
                    required property var modelData
                    required property int index
                    objectName: "historyHost" + index
                    width: column.width
                    spacing: Theme.spacingXL

                    Label {
                        visible: text.length > 0
                        text: host.modelData.heading
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.title3
                        font.weight: Font.DemiBold
                        color: Theme.primary
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }

                    Label {
                        objectName: "historyHeadline"
                        text: host.modelData.headline
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.title3
                        font.weight: Font.Medium
                        color: Theme.named(host.modelData.headlineColor)
                        wrapMode: Text.Wrap
                        width: host.width
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }

                    // The timeline: one focusable picture that a screen reader reads out
                    // stretch by stretch.
                    Item {
                        id: timeline
                        objectName: "historyTimeline"
                        width: host.width
                        height: 62
                        activeFocusOnTab: true
                        Accessible.role: Accessible.Graphic
                        Accessible.name: host.modelData.timelineName
                        Accessible.description: host.modelData.timelineDescription
                        readonly property int barTop: 16
                        readonly property int barHeight: 18

                        Rectangle {
                            anchors.fill: parent
                            anchors.margins: -Theme.focusRingWidth
                            visible: timeline.activeFocus
                            color: "transparent"
                            radius: Theme.smallRadius
                            border.width: Theme.focusRingWidth
                            border.color: Theme.focusRing
                        }
                        Rectangle {
                            y: timeline.barTop
                            width: timeline.width
                            height: timeline.barHeight
                            radius: Theme.smallRadius
                            color: Theme.boxFill
                        }
                        Repeater {
                            model: host.modelData.bars
                            delegate: Rectangle {
                                required property var modelData
                                objectName: "historyBar"
                                x: modelData.start * timeline.width
                                y: timeline.barTop
                                width: Math.max(1, modelData.width * timeline.width)
                                height: timeline.barHeight
                                color: Theme.withOpacity(Theme.named(modelData.color), modelData.strength)
                            }
                        }
                        Repeater {
                            model: host.modelData.marks
                            delegate: Rectangle {
                                required property var modelData
                                objectName: "historyMark"
                                x: Math.round(modelData.at * timeline.width) - 1
                                y: modelData.above ? timeline.barTop - 8 : timeline.barTop + timeline.barHeight
                                width: 2
                                height: 8
                                color: Theme.named(modelData.color)
                            }
                        }
                        Repeater {
                            model: host.modelData.ticks
                            delegate: Label {
                                required property var modelData
                                x: Math.max(0, Math.min(timeline.width - width, modelData.at * timeline.width - width / 2))
                                y: timeline.barTop + timeline.barHeight + 10
                                text: modelData.label
                                textFormat: Text.PlainText
                                font.pixelSize: Theme.caption
                                color: Theme.secondary
                                Accessible.ignored: true
                            }
                        }
                    }

                    Flow {
                        width: host.width
                        spacing: Theme.spacingXL
                        Accessible.ignored: true
                        Repeater {
                            model: view.history.legend
                            delegate: Row {
                                required property var modelData
                                spacing: Theme.spacingXS
                                Rectangle {
                                    width: 12
                                    height: 12
                                    radius: 2
                                    anchors.verticalCenter: parent.verticalCenter
                                    color: Theme.withOpacity(Theme.named(modelData.color), modelData.strength)
                                }
                                Label {
                                    text: modelData.label
                                    textFormat: Text.PlainText
                                    font.pixelSize: Theme.caption
                                    color: Theme.secondary
                                }
                            }
                        }
                    }

                    Repeater {
                        model: host.modelData.rows
                        delegate: Item {
                            id: row
                            required property var modelData
                            required property int index
                            objectName: "historyRow" + index
                            width: host.width
                            implicitHeight: rowColumn.implicitHeight
                            activeFocusOnTab: true
                            Accessible.role: Accessible.StaticText
                            Accessible.name: modelData.accessibleName
                            Accessible.description: modelData.evidence

                            Rectangle {
                                anchors.fill: parent
                                anchors.margins: -Theme.spacingXS
                                visible: row.activeFocus
                                color: "transparent"
                                radius: Theme.smallRadius
                                border.width: Theme.focusRingWidth
                                border.color: Theme.focusRing
                            }
                            Rectangle {
                                x: 0
                                y: 5
                                width: 8
                                height: 8
                                radius: 4
                                color: Theme.named(row.modelData.color)
                            }
                            Column {
                                id: rowColumn
                                x: 18
                                width: row.width - 18
                                spacing: Theme.spacingXXS
                                Label {
                                    text: row.modelData.when
                                    textFormat: Text.PlainText
                                    font.pixelSize: Theme.callout
                                    font.weight: Font.Medium
                                    color: Theme.secondary
                                }
                                Label {
                                    text: row.modelData.sentence
                                    textFormat: Text.PlainText
                                    font.pixelSize: Theme.body
                                    color: Theme.primary
                                    wrapMode: Text.Wrap
                                    width: rowColumn.width
                                }
                                Label {
                                    visible: text.length > 0
                                    text: row.modelData.evidence
                                    textFormat: Text.PlainText
                                    font.family: Theme.monospaceFamily
                                    font.pixelSize: Theme.caption
                                    color: Theme.secondary
                                    wrapMode: Text.WrapAnywhere
                                    width: rowColumn.width
                                }
                            }
                        }
                    }

                    Repeater {
                        model: host.modelData.unknowns
                        delegate: Label {
                            required property string modelData
                            text: modelData
                            textFormat: Text.PlainText
                            font.pixelSize: Theme.callout
                            color: Theme.secondary
                            wrapMode: Text.Wrap
                            width: host.width
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                }
            }

            Repeater {
                model: view.history.notes
                delegate: InfoBox {
                    required property string modelData
                    objectName: "historyNote"
                    width: column.width
                    text: modelData
                }
            }
        }
    }
}
