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

    // The built entries of the Details list, in the order shown: each a heading, a
    // "(no output)" placeholder or a line, with the section it belongs to.
    function entries(details) {
        const list = part(details, "detailsList")
        const result = []
        for (let i = 0; i < list.contentItem.children.length; ++i) {
            const entry = list.contentItem.children[i]
            if (entry.visible && entry.kind !== undefined) result.push(entry)
        }
        result.sort((a, b) => a.y - b.y)
        return result
    }

    function inSection(details, index, name) {
        return entries(details).filter(e => e.section === index && e.objectName === name)
    }

    function rows(details, index) {
        return inSection(details, index, "line")
    }

    function contentY(item) {
        return item.mapToItem(null, 0, 0).y
    }

    function test_noOutputWithoutAReading() {
        const s = show("fail")
        const headings = []
        for (const index of [0, 1]) {
            const placeholders = inSection(s.details, index, "noOutput")
            compare(placeholders.length, 1, "section " + index)
            verify(placeholders[0].visible, "section " + index)
            compare(placeholders[0].text, "(no output)")
            compare(rows(s.details, index).length, 0, "section " + index)
            const heading = inSection(s.details, index, "heading")
            compare(heading.length, 1)
            headings.push(heading[0])
            // The heading comes before its placeholder.
            verify(contentY(heading[0]) < contentY(placeholders[0]))
        }
        compare(headings[0].text, "pmset -g assertions")
        compare(headings[1].text, "pmset -g")
    }

    function test_rowsShowEveryLineVerbatim() {
        const s = show("fixture")
        const model = s.view.controller.details
        for (const index of [0, 1]) {
            compare(inSection(s.details, index, "noOutput").length, 0, "section " + index)
            const shown = rows(s.details, index)
            verify(shown.length > 0, "section " + index)
            const expected = []
            for (let i = 0; i < model.count; ++i) {
                const entry = model.get(i)
                if (entry.kind === "line" && entry.section === index) expected.push(entry.runs)
            }
            compare(shown.length, expected.length, "one row per line")
            for (let i = 0; i < shown.length; ++i) {
                // The markup only colours the text: leading spaces, tabs and quotes stay.
                const text = expected[i].map(run => run.text).join("")
                compare(shown[i].getText(0, shown[i].length), text, "section " + index + " row " + i)
                verify(shown[i].selectByMouse)
            }
            // Rows follow one another without spacing, in the order of the text.
            waitForRendering(s.details)
            for (let i = 1; i < shown.length; ++i)
                compare(contentY(shown[i]), contentY(shown[i - 1]) + shown[i - 1].height, "row " + i)
        }
        // The listing ends with a line feed, so its last row is the blank one.
        const last = rows(s.details, 0).pop()
        compare(last.getText(0, last.length), " ")
    }
}
