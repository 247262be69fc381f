import QtQuick
import QtQuick.Window
import QtTest
import Qt.labs.platform as Platform
import Lullwick
import LullwickTest

// The macOS application menu, built here as it is on a Mac (the native bar itself
// exists only there): its items, their order and roles, and what each one does.
// Off macOS, Qt Labs Platform logs once that it has no native menu; that is expected.
TestCase {
    id: testCase
    name: "MacMenu"

    Component {
        id: windowComponent
        Window {}
    }

    Component {
        id: menuComponent
        MacMenu {
            property int aboutShown: 0
            property int updateChecks: 0
            property int opens: 0
            onAboutChosen: aboutShown++
            onCheckForUpdatesChosen: updateChecks++
            onOpenSavedListingChosen: opens++
        }
    }

    function test_applicationMenu() {
        const scenario = Scenarios.make("fixture", "fixture")
        const window = createTemporaryObject(windowComponent, testCase)
        const bar = createTemporaryObject(menuComponent, window, { window: window, controller: scenario.controller })
        verify(bar)
        compare(bar.window, window)
        compare(bar.menus.length, 2)
        const menu = bar.menus[0]
        compare(menu.title, "Lullwick")

        const expected = [
            { name: "aboutItem", text: "About Lullwick", role: Platform.MenuItem.AboutRole },
            { name: "checkForUpdatesItem", text: "Check for Updates…", role: Platform.MenuItem.ApplicationSpecificRole },
            { name: "quitItem", text: "Quit Lullwick", role: Platform.MenuItem.QuitRole },
        ]
        compare(menu.items.length, expected.length)
        for (let i = 0; i < expected.length; ++i) {
            compare(menu.items[i].objectName, expected[i].name)
            compare(menu.items[i].text, expected[i].text)
            compare(menu.items[i].role, expected[i].role, expected[i].name)
        }
        compare(menu.items[2].shortcut, StandardKey.Quit)

        menu.items[0].triggered()
        compare(bar.aboutShown, 1)
        compare(bar.updateChecks, 0)
        menu.items[1].triggered()
        compare(bar.updateChecks, 1)
        compare(bar.aboutShown, 1)

        // Opening a saved listing has a File menu of its own, with the standard Open key.
        const file = bar.menus[1]
        compare(file.objectName, "fileMenu")
        compare(file.title, "File")
        compare(file.items.length, 1)
        compare(file.items[0].objectName, "openSavedListingItem")
        compare(file.items[0].text, "Open Saved Listing…")
        compare(file.items[0].shortcut, StandardKey.Open)
        file.items[0].triggered()
        compare(bar.opens, 1)
        compare(bar.updateChecks, 1)
    }
}
