import QtQuick
import Qt.labs.platform as Platform
import Lullwick

// The native application menu on macOS. The roles put the items where macOS expects
// them in the application menu: About first, "Check for Updates…" right after it, and
// Quit (Command-Q) at the end.
// "Open Saved Listing…" (Command-O) has a File menu of its own. The window carries out
// what is chosen.
Platform.MenuBar {
    id: menuBar
    required property ContentController controller
    signal aboutChosen()
    signal checkForUpdatesChosen()
    signal openSavedListingChosen()

    Platform.Menu {
        objectName: "applicationMenu"
        title: menuBar.controller.texts.title
        Platform.MenuItem {
            objectName: "aboutItem"
            text: menuBar.controller.texts.aboutLullwick
            role: Platform.MenuItem.AboutRole
            onTriggered: menuBar.aboutChosen()
        }
        Platform.MenuItem {
            objectName: "checkForUpdatesItem"
            text: menuBar.controller.texts.checkForUpdates
            role: Platform.MenuItem.ApplicationSpecificRole
            onTriggered: menuBar.checkForUpdatesChosen()
        }
        Platform.MenuItem {
            objectName: "quitItem"
            text: menuBar.controller.texts.quitLullwick
            role: Platform.MenuItem.QuitRole
            shortcut: StandardKeys.Quit
            onTriggered: Qt.quit()
        }
    }
    Platform.Menu {
        objectName: "fileMenu"
        title: menuBar.controller.texts.fileMenu
        Platform.MenuItem {
            objectName: "openSavedListingItem"
            text: menuBar.controller.texts.openSavedListing
            shortcut: StandardKeys.Open
            onTriggered: menuBar.openSavedListingChosen()
        }
    }
}
