import QtQuick
import Lullwick

// Read-only text that the user can select and copy.
TextEdit {
    readOnly: true
    selectByMouse: true
    selectByKeyboard: true
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    color: Theme.primary
    selectionColor: Theme.palette.highlight
    selectedTextColor: Theme.palette.highlightedText
    font.pixelSize: Theme.body
    activeFocusOnPress: true
    // A reader gets it as text it can read, not as a field to type in.
    Accessible.role: Accessible.StaticText
    Accessible.name: text
    Accessible.readOnly: true
    Accessible.selectableText: true
}
