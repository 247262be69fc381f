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
}
