import QtQuick
import QtQuick.Controls
import QtTest
import Lullwick
import LullwickTest

// What a screen reader and the keyboard get: section headers that are buttons saying
// their count and whether they are expanded, row buttons that say whose they are, plain names for rich text,
// and the shortcuts for the tabs and Copy.
TestCase {
    id: testCase
    name: "Access"
    when: windowShown
    visible: true
    width: 760
    height: 3000

    Component {
        id: contentComponent
        ContentView {
            width: 760
            height: 3000
        }
    }

    function show() {
        const scenario = Scenarios.make("fixture", "fixture")
        const view = createTemporaryObject(contentComponent, testCase, { controller: scenario.controller })
        verify(view)
        tryCompare(findChild(view, "refreshButton"), "enabled", true)
        waitForRendering(view)
        return { scenario: scenario, view: view }
    }

    function all(root, name) {
        const found = []
        const walk = item => {
            if (item.objectName === name && item.visible) found.push(item)
            for (let i = 0; i < item.children.length; ++i) walk(item.children[i])
        }
        walk(root)
        return found
    }

    function test_sectionHeadersAreButtonsThatSayTheirState() {
        const s = show()
        const headers = all(s.view, "sectionHeader")
        verify(headers.length >= 3)
        const idle = headers.find(h => h.Accessible.name.startsWith("Idle system sleep"))
        verify(idle, headers.map(h => h.Accessible.name).join(" | "))
        compare(idle.Accessible.role, Accessible.Button)
        verify(idle.activeFocusOnTab)
        verify(/^Idle system sleep, \d+ blockers?$/.test(idle.Accessible.name), idle.Accessible.name)
        verify(idle.expanded)

        // Space closes it and Enter opens it again, from the keyboard's focus.
        const idleHeader = () => all(s.view, "sectionHeader").find(h => h.Accessible.name.startsWith("Idle system sleep"))
        idle.forceActiveFocus()
        keyClick(Qt.Key_Space)
        tryVerify(() => !idleHeader().expanded)
        idleHeader().forceActiveFocus()
        keyClick(Qt.Key_Return)
        tryVerify(() => idleHeader().expanded)
    }

    function test_rowsSayWhoseButtonAndTextEachIs() {
        const s = show()
        const buttons = all(s.view, "systemMonitorButton")
        verify(buttons.length >= 2)
        const names = buttons.map(b => b.Accessible.name)
        // Each says whose row it is, not just what it does.
        for (const name of names) verify(name.startsWith(buttons[0].text + " for "), name)
        verify(names.indexOf(buttons[0].text + " for caffeinate") >= 0, names.join(" | "))
        verify(new Set(names).size > 1, names.join(" | "))
        compare(buttons[0].Accessible.description, s.view.controller.texts.openSystemMonitorRowHelp)
        for (const line of all(s.view, "processLine")) {
            verify(line.Accessible.name.length > 0)
            verify(line.Accessible.name.indexOf("<") < 0, line.Accessible.name)
        }
    }

    function test_theKeyboardStartsOnTheTabsAndMovesBetweenThem() {
        const s = show()
        verify(s.view.Window.activeFocusItem instanceof TabButton, String(s.view.Window.activeFocusItem))
        keySequence("Ctrl+3")
        compare(s.view.controller.selectedTab, 2)
        keySequence("Ctrl+Tab")
        compare(s.view.controller.selectedTab, 3)
        keySequence("Ctrl+Tab")
        compare(s.view.controller.selectedTab, 0)
        keySequence("Ctrl+PgUp")
        compare(s.view.controller.selectedTab, 3)
        keySequence("Ctrl+4")
        compare(s.view.controller.selectedTab, 3)
        keySequence("Ctrl+1")
        compare(s.view.controller.selectedTab, 0)
        // Ctrl+C copies the tab, as the Copy button does.
        keySequence(StandardKey.Copy)
        compare(s.scenario.pasteboard, s.scenario.expectedReport(0))
    }

    // Tab goes from the shown tab's button to the commands that act on it, then into it;
    // the tabs are one stop, Left and Right choose among them; Ctrl+1 to Ctrl+3 put the
    // focus on the button of the tab they show, with its focus ring.
    function test_theKeyboardGoesFromTheTabToItsCommandsToTheTab() {
        const s = show()
        const summaryTab = findChild(s.view, "tabSummary")
        compare(s.view.Window.activeFocusItem, summaryTab)
        const order = []
        for (let i = 0; i < 4; ++i) {
            keyClick(Qt.Key_Tab)
            order.push(s.view.Window.activeFocusItem.objectName)
        }
        compare(order, ["copyButton", "refreshButton", "orderToggle", "sectionHeader"])
        for (let i = 0; i < 4; ++i) keyClick(Qt.Key_Tab, Qt.ShiftModifier)
        compare(s.view.Window.activeFocusItem, summaryTab)
        keyClick(Qt.Key_Tab, Qt.ShiftModifier)
        verify(s.view.Window.activeFocusItem.objectName !== "tabDetails" &&
               s.view.Window.activeFocusItem.objectName !== "tabRestart", "the other tabs are Tab stops")

        summaryTab.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Right)
        compare(s.view.controller.selectedTab, 1)
        compare(s.view.Window.activeFocusItem, findChild(s.view, "tabRestart"))
        // Left from the first goes round to the last.
        keyClick(Qt.Key_Left)
        keyClick(Qt.Key_Left)
        compare(s.view.controller.selectedTab, s.view.controller.tabs.length - 1)

        // After the arrows, the shortcuts still move the tab bar with the shown tab.
        keySequence("Ctrl+1")
        compare(findChild(s.view, "tabBar").currentIndex, 0)
        verify(summaryTab.checked)

        // From inside the Summary, Ctrl+2 leaves nothing focused in the hidden tab.
        findChild(s.view, "orderToggle").forceActiveFocus(Qt.TabFocusReason)
        keySequence("Ctrl+2")
        const restartTab = findChild(s.view, "tabRestart")
        compare(s.view.Window.activeFocusItem, restartTab)
        verify(findChild(restartTab, "focusRing").visible)
    }

    function test_pageKeysScrollTheShownTabAndEnterPressesButtons() {
        const scenario = Scenarios.make("fixture", "fixture")
        // A short window, so the Summary has pages to scroll.
        const view = createTemporaryObject(contentComponent, testCase, { controller: scenario.controller, height: 400 })
        tryCompare(findChild(view, "refreshButton"), "enabled", true)
        waitForRendering(view)
        const list = findChild(view, "summaryList")
        const top = list.contentY
        keyClick(Qt.Key_PageDown)
        verify(list.contentY > top, "PageDown: " + list.contentY)
        keyClick(Qt.Key_End)
        // The list's last part is in view (its rows have many heights, so its own idea of
        // where it ends is an estimate until they are all built).
        tryVerify(() => {
            const last = findChild(view, "whereToLookNext")
            if (!last || !last.visible) return false
            const y = last.mapToItem(list, 0, 0).y
            return y >= 0 && y + last.height <= list.height + 1
        }, 2000, "End")
        keyClick(Qt.Key_Home)
        tryVerify(() => list.atYBeginning, 2000, "Home")

        // Enter on a focused button presses it: Refresh reads again.
        const readings = scenario.assertionReadings
        findChild(view, "refreshButton").forceActiveFocus()
        keyClick(Qt.Key_Return)
        tryVerify(() => scenario.assertionReadings === readings + 1)
    }

    // The Details are one text to the keyboard and the reader: Tab lands on it, the arrows
    // move a caret through it, and the view follows the caret.
    function test_theDetailsAreOneTextTheCaretReadsThrough() {
        const scenario = Scenarios.make("fixture", "fixture")
        const view = createTemporaryObject(contentComponent, testCase, { controller: scenario.controller, height: 400 })
        tryCompare(findChild(view, "refreshButton"), "enabled", true)
        keySequence("Ctrl+3")
        waitForRendering(view)
        const text = findChild(view, "detailsText")
        verify(text)
        // From the tab's button, past Copy and Refresh.
        findChild(view, "tabDetails").forceActiveFocus()
        keyClick(Qt.Key_Tab)
        keyClick(Qt.Key_Tab)
        keyClick(Qt.Key_Tab)
        compare(view.Window.activeFocusItem, text)
        compare(text.Accessible.name, "Details")
        verify(text.cursorVisible)
        const flickable = findChild(view, "detailsView").flickable
        const top = flickable.contentY
        for (let i = 0; i < 60; ++i) keyClick(Qt.Key_Down)
        verify(text.cursorPosition > 0)
        verify(flickable.contentY > top, "the view stayed put: " + flickable.contentY)
        // The caret's line is in view.
        const caret = text.cursorRectangle
        verify(caret.y >= flickable.contentY && caret.y + caret.height <= flickable.contentY + flickable.height,
               caret.y + " outside " + flickable.contentY + "+" + flickable.height)
        // Shift+Down selects from the caret, as in any text.
        keyClick(Qt.Key_Down, Qt.ShiftModifier)
        verify(text.selectedText.length > 0)
    }

    Component {
        id: menuItemComponent
        ShortcutMenuItem {
            text: "Open Saved Listing…"
            shortcut: "Ctrl+O"
        }
    }
    Component {
        id: menuComponent
        FittingMenu {
            ShortcutMenuItem {
                text: "Open Saved Listing… with a long name"
                shortcut: "Ctrl+Shift+O"
            }
            ShortcutMenuItem {
                text: "Quit"
                shortcut: "Ctrl+Q"
            }
        }
    }

    function test_everyShortcutIsShownOnItsControl() {
        const view = show().view
        const described = [
            [findChild(view, "refreshButton"), "Read everything again now (Ctrl+R)"],
            [findChild(view, "copyButton"), "Copy the current tab's text to the clipboard (Ctrl+C)"],
            [findChild(view, "tabSummary"), "Ctrl+1"],
            [findChild(view, "tabRestart"), "Ctrl+2"],
            [findChild(view, "tabDetails"), "Ctrl+3"],
            [findChild(view, "tabHistory"), "Ctrl+4"],
        ]
        for (const [item, description] of described) {
            verify(item, description)
            compare(item.Accessible.description, description)
        }
        const menuItem = createTemporaryObject(menuItemComponent, testCase)
        compare(findChild(menuItem, "menuItemShortcut").text, "Ctrl+O")
        compare(menuItem.Accessible.description, "Ctrl+O")
        compare(menuItem.Accessible.name, "Open Saved Listing…")

        // The menu is as wide as its widest item, so no shortcut is cut off.
        const menu = createTemporaryObject(menuComponent, testCase)
        menu.popup(testCase, 0, 0)
        tryCompare(menu, "opened", true)
        const widest = menu.itemAt(0)
        verify(widest.implicitWidth > 200, "the item is wider than the style's menu: " + widest.implicitWidth)
        compare(widest.width, widest.implicitWidth)
        verify(menu.width >= widest.implicitWidth + menu.leftPadding + menu.rightPadding)
        menu.close()
    }
}
