import QtQuick
import QtQuick.Controls
import QtTest
import Lullwick
import LullwickTest

// What a screen reader and the keyboard get: section headers that are buttons saying
// their count and state, row buttons that say whose they are, plain names for rich text,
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
        verify(/^Idle system sleep, \d+ blockers?, expanded$/.test(idle.Accessible.name), idle.Accessible.name)

        // Space closes it and Enter opens it again, from the keyboard's focus.
        idle.forceActiveFocus()
        keyClick(Qt.Key_Space)
        tryVerify(() => all(s.view, "sectionHeader").some(h => h.Accessible.name.endsWith("collapsed")))
        const closed = all(s.view, "sectionHeader").find(h => h.Accessible.name.startsWith("Idle system sleep"))
        closed.forceActiveFocus()
        keyClick(Qt.Key_Return)
        tryVerify(() => all(s.view, "sectionHeader").find(h => h.Accessible.name.startsWith("Idle system sleep"))
                  .Accessible.name.endsWith("expanded"))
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
        compare(s.view.controller.selectedTab, 0)
        keySequence("Ctrl+PgUp")
        compare(s.view.controller.selectedTab, 2)
        keySequence("Ctrl+1")
        compare(s.view.controller.selectedTab, 0)
        // Ctrl+C copies the tab, as the Copy button does.
        keySequence(StandardKey.Copy)
        compare(s.scenario.pasteboard, s.scenario.expectedReport(0))
    }
}
