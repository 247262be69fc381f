import QtQuick
import Qt.labs.platform as Platform

// The native application menu on macOS. The roles put the items where macOS expects
// them in the application menu: About first, "Check for Updates…" right after it, and
// Quit (Command-Q) at the end.
// "Open Saved Listing…" (Command-O) has a File menu of its own.
Platform.MenuBar {
    id: menuBar
    required property var appWindow

    window: appWindow

    Platform.Menu {
        objectName: "applicationMenu"
        title: menuBar.appWindow.controller.texts.title
        Platform.MenuItem {
            objectName: "aboutItem"
            text: menuBar.appWindow.controller.texts.aboutLullwick
            role: Platform.MenuItem.AboutRole
            onTriggered: menuBar.appWindow.showAbout()
        }
        Platform.MenuItem {
            objectName: "checkForUpdatesItem"
            text: menuBar.appWindow.controller.texts.checkForUpdates
            role: Platform.MenuItem.ApplicationSpecificRole
            onTriggered: menuBar.appWindow.checkForUpdates()
        }
        Platform.MenuItem {
            objectName: "quitItem"
            text: menuBar.appWindow.controller.texts.quitLullwick
            role: Platform.MenuItem.QuitRole
            shortcut: StandardKey.Quit
            onTriggered: Qt.quit()
        }
    }
    Platform.Menu {
        objectName: "fileMenu"
        title: menuBar.appWindow.controller.texts.fileMenu
        Platform.MenuItem {
            objectName: "openSavedListingItem"
            text: menuBar.appWindow.controller.texts.openSavedListing
            shortcut: StandardKey.Open
            onTriggered: menuBar.appWindow.openSavedListing()
        }
    }
}
