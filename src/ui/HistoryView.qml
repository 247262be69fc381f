import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lullwick

// The History tab: what happened while the user was away. The span and Read Again, then
// for each machine its story (HistoryHost). Every place, colour and text comes from the
// history model; the tab only lays them out.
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

            HistoryHosts {
                width: column.width
                history: view.history
            }

            HistoryNotes {
                width: column.width
                notes: view.history.notes
            }
        }
    }
}
