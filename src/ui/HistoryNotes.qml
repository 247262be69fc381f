import QtQuick
import Lullwick

// What the whole story cannot know, one box each. A box is made inside this column.
Column {
    id: notesColumn
    required property list<string> notes

    spacing: Theme.spacingXL
    Repeater {
        model: notesColumn.notes
        delegate: InfoBox {
            required property string modelData
            objectName: "historyNote"
            width: (parent as HistoryNotes).width
            text: modelData
        }
    }
}
