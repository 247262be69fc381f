import QtQuick
import QtQuick.Controls
import Lullwick

// The folders and files of the window's own chooser (OpenListingDialog): one stop for
// Tab, the arrow keys move through it, Return or a double click takes the current item.
ListView {
    id: list
    // Which names what a reader hears for each folder.
    required property ContentController controller
    signal activated(int index)
    signal upAsked()

    clip: true
    activeFocusOnTab: true
    keyNavigationEnabled: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}
    Accessible.role: Accessible.List
    Keys.onReturnPressed: activated(currentIndex)
    Keys.onEnterPressed: activated(currentIndex)
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Backspace) {
            upAsked()
            event.accepted = true
        }
    }

    FocusRing {
        // The focus ring, around the list while it has the keyboard.
        parent: list
        target: list
        horizontalOutset: 0
        topOutset: 0
        radius: Theme.smallRadius
        z: 10
    }
}
