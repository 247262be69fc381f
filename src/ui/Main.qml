import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Lullwick

// The application's only window.
ApplicationWindow {
    id: window
    required property ContentController controller
    // Null where the application offers no updates.
    required property UpdaterController updater

    readonly property bool nativeMenu: Qt.platform.os === "osx"

    title: controller.texts.title
    width: Theme.windowWidth
    height: Theme.windowHeight + (menuBar ? menuBar.implicitHeight : 0)
    minimumWidth: 640
    minimumHeight: 480 + (menuBar ? menuBar.implicitHeight : 0)
    visible: true

    // The controls take the same system palette as the named colours, so a light or
    // dark system palette reaches both alike. Text roles are set per colour group: a
    // group-less value would also replace the disabled colour, and disabled buttons
    // would look enabled.
    palette.window: Theme.palette.window
    palette.active.windowText: Theme.palette.windowText
    palette.inactive.windowText: Theme.palette.windowText
    palette.base: Theme.palette.base
    palette.alternateBase: Theme.palette.alternateBase
    palette.active.text: Theme.palette.text
    palette.inactive.text: Theme.palette.text
    palette.button: Theme.palette.button
    palette.active.buttonText: Theme.palette.buttonText
    palette.inactive.buttonText: Theme.palette.buttonText
    palette.highlight: Theme.palette.highlight
    palette.highlightedText: Theme.palette.highlightedText
    palette.light: Theme.palette.light
    palette.midlight: Theme.palette.midlight
    palette.mid: Theme.palette.mid
    palette.dark: Theme.palette.dark
    palette.shadow: Theme.palette.shadow
    palette.placeholderText: Theme.palette.placeholderText
    palette.toolTipBase: Theme.palette.button
    palette.toolTipText: Theme.palette.buttonText
    palette.disabled.windowText: Theme.disabledPalette.windowText
    palette.disabled.text: Theme.disabledPalette.text
    palette.disabled.buttonText: Theme.disabledPalette.buttonText

    function showAbout() {
        aboutDialog.open()
    }
    function openSavedListing() {
        content.openSavedListing()
    }
    function checkForUpdates() {
        if (window.updater)
            window.updater.checkForUpdates()
    }

    // Without an application menu on Linux, an in-window menu bar holds the commands.
    menuBar: nativeMenu ? null : inWindowMenu

    MenuBar {
        id: inWindowMenu
        visible: !window.nativeMenu
        FittingMenu {
            id: appMenu
            objectName: "appMenu"
            title: window.controller.texts.title
            Action {
                text: window.controller.texts.aboutLullwick
                onTriggered: window.showAbout()
            }
            // Where the package manager updates Lullwick, a build without a feed of its own
            // offers no check that could only say so: the item leaves the menu once it is
            // made (Component.onCompleted below), where the arrow keys would reach it hidden.
            MenuItem {
                id: checkForUpdatesItem
                objectName: "checkForUpdatesItem"
                text: window.controller.texts.checkForUpdates
                onTriggered: window.checkForUpdates()
            }
            MenuSeparator {}
            // Its shortcut, Ctrl+O, belongs to the window content, which works without a
            // menu: the item only shows it.
            ShortcutMenuItem {
                objectName: "openSavedListingItem"
                text: window.controller.texts.openSavedListing
                shortcut: "Ctrl+O"
                onTriggered: window.openSavedListing()
            }
            MenuSeparator {}
            ShortcutMenuItem {
                objectName: "quitItem"
                action: Action {
                    text: window.controller.texts.quitLullwick
                    shortcut: StandardKeys.Quit
                    onTriggered: Qt.quit()
                }
                shortcut: "Ctrl+Q"
            }
        }
    }
    // F10 opens the in-window menu, as GNOME and KDE applications do.
    Shortcut {
        objectName: "menuShortcut"
        enabled: !window.nativeMenu
        sequence: "F10"
        onActivated: inWindowMenu.menuAt(0).popup(inWindowMenu, 0, inWindowMenu.height)
    }

    ContentView {
        id: content
        anchors.fill: parent
        controller: window.controller
    }

    Dialog {
        id: aboutDialog
        title: window.controller.texts.aboutLullwick
        modal: true
        anchors.centerIn: parent
        width: 300
        padding: Theme.spacingXXL
        standardButtons: Dialog.Ok
        Label {
            width: parent.width
            text: window.controller.texts.aboutText
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
        }
    }

    Dialog {
        id: updateDialog
        property alias message: updateText.text
        modal: true
        anchors.centerIn: parent
        width: Math.min(420, window.width - 2 * Theme.pageMargin)
        padding: Theme.spacingXXL
        standardButtons: Dialog.Ok
        SelectableText {
            id: updateText
            width: parent.width
        }
    }

    Connections {
        target: window.updater
        function onShowDialog(title, text) {
            updateDialog.title = title
            updateDialog.message = text
            updateDialog.open()
        }
    }

    Component.onCompleted: {
        if (!(updater?.hasFeed ?? false))
            appMenu.removeItem(checkForUpdatesItem)
        // The available area is known only for the desktop as a whole; with several
        // screens that would straddle them, so the window's own screen is used then.
        const single = Application.screens.length <= 1
        const areaWidth = single ? Screen.desktopAvailableWidth : Screen.width
        const areaHeight = single ? Screen.desktopAvailableHeight : Screen.height
        x = Screen.virtualX + Math.max(0, (areaWidth - width) / 2)
        y = Screen.virtualY + Math.max(0, (areaHeight - height) / 2)
        if (nativeMenu) {
            const menu = Qt.createComponent("MacMenu.qml").createObject(window, { window: window, controller: controller })
            menu.aboutChosen.connect(showAbout)
            menu.checkForUpdatesChosen.connect(checkForUpdates)
            menu.openSavedListingChosen.connect(openSavedListing)
        }
    }
}
