import QtQuick
import QtTest
import Lullwick
import LullwickTest

TestCase {
    id: testCase
    name: "Details"
    when: windowShown
    visible: true
    width: 760
    height: 2000

    Component {
        id: contentComponent
        ContentView {
            width: 760
            height: 2000
        }
    }

    function show(assertions) {
        const scenario = Scenarios.make(assertions, "fixture")
        const view = createTemporaryObject(contentComponent, testCase, { controller: scenario.controller })
        verify(view)
        tryCompare(findChild(view, "refreshButton"), "enabled", true)
        view.controller.selectedTab = 2
        const details = findChild(view, "detailsView")
        tryCompare(details, "visible", true)
        return { scenario: scenario, view: view, details: details }
    }

    function part(root, name) {
        const item = findChild(root, name)
        verify(item, name)
        return item
    }

    function rows(section) {
        const lines = part(section, "lines")
        const result = []
        for (let i = 0; i < lines.children.length; ++i) {
            const child = lines.children[i]
            if (child.objectName === "line") result.push(child)
        }
        return result
    }

    function test_noOutputWithoutAReading() {
        const s = show("fail")
        for (const index of [0, 1]) {
            const section = part(s.details, "detailsSection" + index)
            verify(part(section, "noOutput").visible, "section " + index)
            compare(part(section, "noOutput").text, "(no output)")
            verify(!part(section, "lines").visible, "section " + index)
        }
        compare(part(part(s.details, "detailsSection0"), "heading").text, "pmset -g assertions")
        compare(part(part(s.details, "detailsSection1"), "heading").text, "pmset -g")
    }

    function test_rowsShowEveryLineVerbatim() {
        const s = show("fixture")
        const sections = s.view.controller.details
        for (const index of [0, 1]) {
            const section = part(s.details, "detailsSection" + index)
            verify(!part(section, "noOutput").visible, "section " + index)
            verify(part(section, "lines").visible, "section " + index)
            const shown = rows(section)
            const expected = sections[index].lines
            compare(shown.length, expected.length, "one row per line")
            for (let i = 0; i < shown.length; ++i) {
                // The markup only colours the text: leading spaces, tabs and quotes stay.
                const text = expected[i].map(run => run.text).join("")
                compare(shown[i].getText(0, shown[i].length), text, "section " + index + " row " + i)
                verify(shown[i].selectByMouse)
            }
            // Rows follow one another without spacing, in the order of the text.
            waitForRendering(section)
            for (let i = 1; i < shown.length; ++i)
                compare(shown[i].y, shown[i - 1].y + shown[i - 1].height, "row " + i)
        }
        // The listing ends with a line feed, so its last row is the blank one.
        const last = rows(part(s.details, "detailsSection0")).pop()
        compare(last.getText(0, last.length), " ")
    }
}
