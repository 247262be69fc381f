import QtQuick
import Lullwick

// Each machine's story, one after the other. A story is made inside this column, its
// parent from the start, and takes the history from here.
Column {
    id: hosts
    required property HistoryModel history

    spacing: Theme.blockSpacing * 2
    Repeater {
        model: hosts.history.hosts
        delegate: HistoryHost {
            required property historyHostValue modelData
            required property int index
            readonly property HistoryHosts column: parent as HistoryHosts
            objectName: "historyHost" + index
            width: column.width
            host: modelData
            legend: column.history.legend
        }
    }
}
