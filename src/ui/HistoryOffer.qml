import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lullwick

// The offer to keep a history, or that one is kept, with the button that turns it on or
// off: all as the history's controller says.
Rectangle {
    id: offer
    required property HistoryController history
    readonly property historyValue value: history.value

    objectName: "historyOffer"
    visible: value.shown
    implicitHeight: column.implicitHeight + 2 * Theme.boxPadding
    radius: Theme.boxRadius
    color: Theme.boxFill

    ColumnLayout {
        id: column
        x: Theme.boxPadding
        y: Theme.boxPadding
        width: offer.width - 2 * Theme.boxPadding
        spacing: Theme.spacingS
        SymbolLabel {
            symbol: "moon.zzz"
            text: offer.value.title
            pixelSize: Theme.callout
            weight: Font.DemiBold
        }
        Label {
            objectName: "historyText"
            text: offer.value.text
            textFormat: Text.PlainText
            font.pixelSize: Theme.caption
            color: Theme.secondary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        PushButton {
            objectName: "historyButton"
            text: offer.value.action
            enabled: !offer.value.busy
            onClicked: offer.history.toggle()
        }
        Label {
            objectName: "historyProblem"
            visible: text.length > 0
            text: offer.value.problem
            textFormat: Text.PlainText
            font.pixelSize: Theme.caption
            color: Theme.orange
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
    }
}
