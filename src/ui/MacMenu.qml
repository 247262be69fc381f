import QtQuick
import Qt.labs.platform as Platform

// The native application menu on macOS: "Check for Updates…" right after About, then
// "Open Saved Listing…" (Command-O).
Platform.MenuBar {
    id: menuBar
    required property var window

    Platform.Menu {
        title: menuBar.window.controller.texts.title
        Platform.MenuItem {
            text: menuBar.window.controller.texts.aboutLullwick
            role: Platform.MenuItem.AboutRole
            onTriggered: menuBar.window.showAbout()
        }
        Platform.MenuItem {
            text: menuBar.window.controller.texts.checkForUpdates
            role: Platform.MenuItem.ApplicationSpecificRole
            onTriggered: menuBar.window.checkForUpdates()
        }
        Platform.MenuSeparator {}
        Platform.MenuItem {
            text: menuBar.window.controller.texts.openSavedListing
            shortcut: StandardKey.Open
            onTriggered: menuBar.window.openSavedListing()
        }
    }
}
