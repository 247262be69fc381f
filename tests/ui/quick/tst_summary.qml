import QtQuick
import QtTest
import Lullwick
import LullwickTest

TestCase {
    id: testCase
    name: "Summary"
    when: windowShown
    visible: true
    // Tall enough that every section is on screen without scrolling.
    width: 760
    height: 3000

    Component {
        id: contentComponent
        ContentView {
            width: 760
            height: 3000
        }
    }

    function show(assertions) {
        const scenario = Scenarios.make(assertions, "fixture")
        const view = createTemporaryObject(contentComponent, testCase, { controller: scenario.controller })
        verify(view)
        return { scenario: scenario, view: view, summary: findChild(view, "summaryView") }
    }

    function part(root, name) {
        const item = findChild(root, name)
        verify(item, name)
        return item
    }

    // A section's rows are entries of the Summary's list, not children of its box: the
    // built ones of a section, in the order shown.
    // Lays the list out now, so the entries it shows are built and the removed ones gone.
    function laidOut(summary) {
        const list = part(summary, "summaryList")
        list.forceLayout()
        return list
    }

    function rowsOf(summary, key) {
        const list = laidOut(summary)
        const rows = []
        for (let i = 0; i < list.contentItem.children.length; ++i) {
            const entry = list.contentItem.children[i]
            if (entry.visible && entry.objectName === "row-" + key) rows.push(entry)
        }
        return rows.sort((a, b) => a.y - b.y)
    }

    function firstRow(summary, key) {
        const rows = rowsOf(summary, key)
        verify(rows.length > 0, "rows of " + key)
        return rows[0]
    }

    function waitIdle(s) {
        tryCompare(part(s.view, "refreshButton"), "enabled", true)
    }

    function sectionOrder(summary) {
        const keys = ["idleSystem", "system", "display"]
        laidOut(summary)
        return keys.map(k => ({ key: k, y: part(summary, "section-" + k).y }))
                   .sort((a, b) => a.y - b.y).map(e => e.key)
    }

    function expectShown(summary, error, reading, content) {
        laidOut(summary)
        compare(part(summary, "errorBox").visible, error, "error box")
        compare(part(summary, "readingText").visible, reading, "reading text")
        compare(part(summary, "intro").visible, content, "intro")
        compare(part(summary, "headline").visible, content, "headline")
        compare(part(summary, "orderToggle").visible, content, "checkbox")
        compare(part(summary, "whereToLookNext").visible, content, "where to look next")
    }

    function test_noSnapshotNoError() {
        const s = show("hold")
        expectShown(s.summary, false, true, false)
        compare(findChild(s.summary, "section-idleSystem"), null)
        s.scenario.releaseAssertions()
        waitIdle(s)
    }

    function test_errorOnly() {
        const s = show("fail")
        waitIdle(s)
        expectShown(s.summary, true, false, false)
        verify(part(s.summary, "errorText").text.length > 0)
        compare(findChild(s.summary, "section-idleSystem"), null)
    }

    function test_snapshotOnly() {
        const s = show("fixture")
        waitIdle(s)
        expectShown(s.summary, false, false, true)
        verify(part(s.summary, "section-others").visible)
    }

    function test_snapshotAndError() {
        const s = show("failAfterFirst")
        waitIdle(s)
        mouseClick(part(s.view, "refreshButton"))
        tryCompare(part(s.summary, "errorBox"), "visible", true)
        waitIdle(s)
        expectShown(s.summary, true, false, true)
        // The error box comes first.
        tryVerify(() => part(s.summary, "errorBox").y < part(s.summary, "intro").y)
    }

    function test_sectionStaysClosedAcrossANewSnapshot() {
        const s = show("fixture")
        waitIdle(s)
        const display = part(s.summary, "section-display")
        verify(part(display, "sectionBody").visible)
        compare(rowsOf(s.summary, "display").length, 1)
        mouseClick(part(display, "sectionHeader"))
        verify(!part(display, "sectionBody").visible)
        // A closed section builds no rows.
        compare(rowsOf(s.summary, "display").length, 0)

        mouseClick(part(s.view, "refreshButton"))
        tryVerify(() => s.scenario.assertionReadings === 2)
        waitIdle(s)
        const after = part(s.summary, "section-display")
        verify(!part(after, "sectionBody").visible, "display stays closed")
        compare(rowsOf(s.summary, "display").length, 0)
        compare(part(after, "countLabel").text, "1 blocker")
        verify(part(part(s.summary, "section-idleSystem"), "sectionBody").visible, "idle stays open")
        compare(rowsOf(s.summary, "idleSystem").length, 4)

        mouseClick(part(after, "sectionHeader"))
        verify(part(after, "sectionBody").visible)
        tryCompare(rowsOf(s.summary, "display"), "length", 1)
    }

    function test_othersSectionCollapses() {
        const s = show("fixture")
        waitIdle(s)
        const others = part(s.summary, "section-others")
        compare(part(others, "countLabel").text, "1")
        compare(rowsOf(s.summary, "others").length, 1)
        mouseClick(part(others, "sectionHeader"))
        verify(!part(others, "sectionBody").visible)
        compare(rowsOf(s.summary, "others").length, 0)
    }

    function test_orderCheckboxMovesClearSectionsFirst() {
        const s = show("fixture")
        waitIdle(s)
        const headline = part(s.summary, "headline")
        const checkbox = part(s.summary, "orderToggle")
        const text = headline.text
        compare(text, "Currently blocking: idle system sleep, display sleep.")
        verify(checkbox.checked)
        compare(sectionOrder(s.summary), ["system", "idleSystem", "display"])

        mouseClick(checkbox)
        compare(s.view.controller.showNonBlockedFirst, false)
        tryCompare(part(s.summary, "section-system"), "y", part(s.summary, "section-system").y)
        waitForRendering(s.summary)
        compare(sectionOrder(s.summary), ["idleSystem", "display", "system"])
        compare(part(s.summary, "headline").text, text)

        mouseClick(checkbox)
        compare(s.view.controller.showNonBlockedFirst, true)
        waitForRendering(s.summary)
        compare(sectionOrder(s.summary), ["system", "idleSystem", "display"])
    }

    function test_emptySnapshotIsCalm() {
        const s = show("empty")
        waitIdle(s)
        compare(part(s.summary, "headline").text, "Nothing is preventing your Mac from sleeping.")
        for (const key of ["idleSystem", "system", "display"]) {
            const section = part(s.summary, "section-" + key)
            verify(part(section, "notBlocked").visible, key)
            verify(!part(section, "countLabel").visible, key)
        }
        verify(!part(s.summary, "section-others").visible)
    }

    function test_rowButtonCopiesTheCreatedForPid() {
        const s = show("fixture")
        waitIdle(s)
        const idle = firstRow(s.summary, "idleSystem")
        // The first idle blocker is coreaudiod, created for Spotify (pid 2210).
        tryCompare(part(idle, "createdForLine"), "text", "Created for Spotify (pid 2210)")
        mouseClick(part(idle, "systemMonitorButton"))
        compare(s.scenario.pasteboard, "2210")
        compare(s.scenario.desktopRequests, ["openSystemMonitor"])
    }

    // The screen on its own in a column narrower than the error message.
    Component {
        id: summaryComponent
        SummaryView {
            width: 240
            height: 400
        }
    }

    Component {
        id: tabularComponent
        TabularText {}
    }

    function test_heldBadge() {
        const s = show("fixture")
        waitIdle(s)
        const idle = firstRow(s.summary, "idleSystem")
        const badge = part(idle, "heldBadge")
        tryCompare(badge, "text", "Held 1h 12m")
        compare(badge.helpText, "How long this assertion has been held, since the moment the process created it.")
        compare(badge.font.pixelSize, 12)
        // What the cells draw reads as the badge text.
        const cells = part(badge, "heldText")
        let drawn = ""
        for (let i = 0; i < cells.children.length; ++i) {
            if (cells.children[i].text !== undefined) drawn += cells.children[i].text
        }
        compare(drawn, "Held 1h 12m")
        // Baseline-aligned with the title, which starts the row.
        compare(badge.baselineOffset, badge.topPadding + cells.baselineOffset)
    }

    function test_digitsTakeEqualWidths() {
        // A font whose digits differ in width, so the cells have something to even out.
        const font = Qt.font({ family: "D050000L", pixelSize: 12 })
        const metrics = Qt.createQmlObject("import QtQuick; FontMetrics {}", testCase)
        metrics.font = font
        if (Math.abs(metrics.advanceWidth("2") - metrics.advanceWidth("7")) < 1)
            skip("no font with proportional digits here")
        const ones = createTemporaryObject(tabularComponent, testCase, { text: "Held 22m 22s", font: font })
        const zeros = createTemporaryObject(tabularComponent, testCase, { text: "Held 77m 77s", font: font })
        compare(ones.implicitWidth, zeros.implicitWidth)
        verify(ones.implicitWidth > 0)
        // Runs between digits keep their spaces.
        const spaced = createTemporaryObject(tabularComponent, testCase, { text: "a 1", font: font })
        const tight = createTemporaryObject(tabularComponent, testCase, { text: "a1", font: font })
        verify(spaced.implicitWidth > tight.implicitWidth)
    }

    function test_errorBoxIsAsWideAsItsMessage() {
        const s = show("fail")
        waitIdle(s)
        const box = part(s.summary, "errorBox")
        const text = part(s.summary, "errorText")
        compare(text.text, "Couldn't run pmset: No such file or directory")
        compare(text.lineCount, 1)
        verify(box.width < box.parent.width, "narrower than the column")
        compare(box.width, text.implicitWidth + 20)
        compare(box.height, text.implicitHeight + 20)
        compare(box.x, 0)

        // A column narrower than the message: the box takes the column's width and wraps.
        const narrow = createTemporaryObject(summaryComponent, testCase, { controller: s.view.controller })
        const narrowBox = part(narrow, "errorBox")
        const narrowText = part(narrow, "errorText")
        tryCompare(narrowBox, "visible", true)
        verify(narrowText.lineCount > 1)
        compare(narrowBox.width, narrowBox.parent.width)
        compare(narrowBox.height, narrowText.height + 20)
    }
}
