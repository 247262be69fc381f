import QtQuick
import QtTest
import Lullwick
import LullwickTest

TestCase {
    id: testCase
    name: "Header"
    when: windowShown
    visible: true
    width: 760
    height: 600

    Component {
        id: contentComponent
        ContentView {
            width: 760
            height: 600
        }
    }

    function show(assertions, restart) {
        const scenario = Scenarios.make(assertions, restart || "fixture")
        const view = createTemporaryObject(contentComponent, testCase, { controller: scenario.controller })
        verify(view)
        return { scenario: scenario, view: view }
    }

    function part(view, name) {
        const item = findChild(view, name)
        verify(item, name)
        return item
    }

    function expectHeader(view, status, spinner, copy, refresh) {
        tryCompare(part(view, "statusLine"), "text", status)
        tryCompare(part(view, "headerSpinner"), "visible", spinner)
        tryCompare(part(view, "copyButton"), "enabled", copy)
        tryCompare(part(view, "refreshButton"), "enabled", refresh)
    }

    function test_firstReadingRunning() {
        const s = show("hold")
        expectHeader(s.view, "Reading pmset…", true, false, false)
        compare(s.view.controller.selectedTab, 0)
        s.scenario.releaseAssertions()
        expectHeader(s.view, "Last checked " + "1:18:46\u202FPM", false, true, true)
    }

    function test_readingShown() {
        const s = show("fixture")
        expectHeader(s.view, "Last checked 1:18:46\u202FPM", false, true, true)
    }

    function test_secondReadingKeepsThePreviousTime() {
        const s = show("holdAfterFirst")
        expectHeader(s.view, "Last checked 1:18:46\u202FPM", false, true, true)
        mouseClick(part(s.view, "refreshButton"))
        tryCompare(part(s.view, "headerSpinner"), "visible", true)
        expectHeader(s.view, "Last checked 1:18:46\u202FPM", true, true, false)
        // Refresh is disabled, and so is its shortcut: no further reading starts.
        s.view.controller.refresh()
        wait(50)
        compare(s.scenario.assertionReadings, 2)
        s.scenario.releaseAssertions()
        expectHeader(s.view, "Last checked 1:18:46\u202FPM", false, true, true)
    }

    function test_failedReadingWithoutSnapshot() {
        const s = show("fail")
        expectHeader(s.view, "Click Refresh to read pmset.", false, false, true)
    }

    function test_copyDisabledWithoutSnapshotOnEveryTab() {
        const s = show("fail")
        tryCompare(part(s.view, "refreshButton"), "enabled", true)
        const copy = part(s.view, "copyButton")
        for (let tab = 0; tab < 3; ++tab) {
            s.view.controller.selectedTab = tab
            compare(copy.enabled, false, "tab " + tab)
        }
        // A finished analysis on the Restart tab changes nothing.
        s.view.controller.selectedTab = 1
        s.view.controller.analyze()
        tryCompare(part(s.view, "verdict"), "visible", true)
        compare(copy.enabled, false)
        mouseClick(copy)
        compare(s.scenario.pasteboardOperations.length, 0)
    }

    function test_copyWritesTheSelectedTab() {
        const s = show("fixture")
        const copy = part(s.view, "copyButton")
        tryCompare(copy, "enabled", true)
        for (let tab = 0; tab < 3; ++tab) {
            s.view.controller.selectedTab = tab
            mouseClick(copy)
            compare(s.scenario.pasteboard, s.scenario.expectedReport(tab), "tab " + tab)
        }
        compare(s.scenario.pasteboardOperations.length, 6)
    }

    function test_tabsInOrder() {
        const s = show("fixture")
        const summary = part(s.view, "tabSummary")
        const restart = part(s.view, "tabRestart")
        const details = part(s.view, "tabDetails")
        verify(summary.x < restart.x && restart.x < details.x)
        verify(summary.checked)
        mouseClick(part(s.view, "tabDetails"))
        compare(s.view.controller.selectedTab, 2)
        verify(part(s.view, "detailsView").visible)
    }
    function test_refreshShortcutOnlyWhileRefreshIsEnabled() {
        const s = show("holdAfterFirst")
        expectHeader(s.view, "Last checked 1:18:46\u202FPM", false, true, true)
        s.view.forceActiveFocus()
        keySequence("Ctrl+R")
        tryCompare(s.scenario, "assertionReadings", 2)
        expectHeader(s.view, "Last checked 1:18:46\u202FPM", true, true, false)
        // While the reading runs the shortcut does nothing.
        keySequence("Ctrl+R")
        wait(50)
        compare(s.scenario.assertionReadings, 2)
        s.scenario.releaseAssertions()
        expectHeader(s.view, "Last checked 1:18:46\u202FPM", false, true, true)
        keySequence("Ctrl+R")
        tryCompare(s.scenario, "assertionReadings", 3)
        s.scenario.releaseAssertions()
    }

    function test_spinnerIsASmallVisibleRing() {
        const s = show("hold")
        const spinner = part(s.view, "headerSpinner")
        tryCompare(spinner, "visible", true)
        // The ring fills the small control size instead of shrinking to a dot.
        compare(spinner.width, 16)
        compare(spinner.contentItem.width, 16)
        s.scenario.releaseAssertions()
        tryCompare(spinner, "visible", false)
    }

    function test_copyHelpShowsAlsoWhileCopyIsDisabled() {
        const s = show("fail")
        tryCompare(part(s.view, "refreshButton"), "enabled", true)
        const copy = part(s.view, "copyButton")
        compare(copy.enabled, false)
        compare(part(s.view, "copyHelpArea").helpText, "Copy the current tab's text to the clipboard (Ctrl+C)")
        waitForRendering(s.view)
        mouseMove(copy, copy.width / 2, copy.height / 2)
        tryCompare(part(s.view, "copyHover"), "hovered", true)
    }

    function test_tabBarFollowsTheSelection() {
        const s = show("fixture")
        const bar = part(s.view, "tabBar")
        mouseClick(part(s.view, "tabDetails"))
        compare(s.view.controller.selectedTab, 2)
        // Choosing a tab by hand leaves the bar bound to the selection.
        s.view.controller.selectedTab = 1
        compare(bar.currentIndex, 1)
        verify(part(s.view, "tabRestart").checked)
        verify(part(s.view, "restartView").visible)
        verify(!part(s.view, "detailsView").visible)
    }

    function test_headerLayout() {
        const s = show("fixture")
        waitForRendering(s.view)
        const title = findChild(s.view, "headerTitle")
        verify(title)
        compare(title.text, "Lullwick")
        compare(title.font.pixelSize, 17)
        compare(title.font.weight, Font.DemiBold)
        const status = part(s.view, "statusLine")
        compare(status.font.pixelSize, 10)
        const titlePos = title.mapToItem(s.view, 0, 0)
        compare(titlePos.x, 16)
        compare(status.mapToItem(s.view, 0, 0).y - (titlePos.y + title.height), 2)
        const refresh = part(s.view, "refreshButton")
        const copy = part(s.view, "copyButton")
        compare(refresh.mapToItem(s.view, refresh.width, 0).x, s.view.width - 16)
        compare(refresh.mapToItem(s.view, 0, 0).x - copy.mapToItem(s.view, copy.width, 0).x, 12)
        const bar = part(s.view, "tabBar")
        const divider = part(s.view, "headerDivider")
        const row = part(s.view, "headerRow")
        compare(row.y, 12)
        compare(divider.y - (row.y + row.height), 12)
        compare(divider.height, 1)
        compare(divider.width, s.view.width)
        compare(bar.mapToItem(s.view, 0, 0).y - divider.mapToItem(s.view, 0, divider.height).y, 8)
    }
}
