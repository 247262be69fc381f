import QtQuick
import QtQuick.Controls
import Lullwick

// What the timeline's colours mean; the timeline says it in words to a screen reader.
Flow {
    id: legendFlow
    required property list<historyLegendValue> legend

    spacing: Theme.spacingXL
    Accessible.ignored: true
    Repeater {
        model: legendFlow.legend
        delegate: Row {
            id: entry
            required property historyLegendValue modelData
            spacing: Theme.spacingXS
            Rectangle {
                width: 12
                height: 12
                radius: 2
                anchors.verticalCenter: parent.verticalCenter
                color: Theme.withOpacity(Theme.named(entry.modelData.color), entry.modelData.strength)
            }
            Label {
                text: entry.modelData.label
                textFormat: Text.PlainText
                font.pixelSize: Theme.caption
                color: Theme.secondary
            }
        }
    }
}
