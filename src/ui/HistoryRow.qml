import QtQuick
import QtQuick.Controls
import Lullwick

// One line of the story: its time, what happened, and the record's own lines below in
// the monospace face. Tab lands on it; a reader reads the line, then the record's lines,
// an item of the story's list.
Item {
    id: line
    required property historyRowValue row

    implicitHeight: rowColumn.implicitHeight
    activeFocusOnTab: true
    Accessible.role: Accessible.ListItem
    Accessible.name: row.accessibleName
    Accessible.description: row.accessibleDescription

    FocusRing {
        target: line
        horizontalOutset: Theme.spacingXS
        topOutset: Theme.spacingXS
        radius: Theme.smallRadius
    }
    Rectangle {
        y: 5
        width: 8
        height: 8
        radius: 4
        color: Theme.named(line.row.color)
    }
    Column {
        id: rowColumn
        x: 18
        width: line.width - 18
        spacing: Theme.spacingXXS
        Label {
            text: line.row.when
            textFormat: Text.PlainText
            font.pixelSize: Theme.callout
            font.weight: Font.Medium
            color: Theme.secondary
        }
        Label {
            text: line.row.sentence
            textFormat: Text.PlainText
            font.pixelSize: Theme.body
            color: Theme.primary
            wrapMode: Text.Wrap
            width: rowColumn.width
        }
        Label {
            visible: text.length > 0
            text: line.row.evidence
            textFormat: Text.PlainText
            font.family: Theme.monospaceFamily
            font.pixelSize: Theme.caption
            color: Theme.secondary
            wrapMode: Text.WrapAnywhere
            width: rowColumn.width
        }
    }
}
