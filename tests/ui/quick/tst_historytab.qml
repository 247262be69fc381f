import QtQuick
import QtQuick.Controls
import QtTest
import Lullwick
import LullwickTest

// The History tab on the scripted Mac's saved power log: the story's lines, the
// timeline drawn from the model's places, the keyboard and the screen reader, Copy.
TestCase {
    id: testCase
    name: "HistoryTab"
    when: windowShown
    visible: true
    width: 760
    height: 2400

    Component {
        id: contentComponent
        ContentView {
            width: 760
            height: 2400
        }
    }

    function show() {
        const scenario = Scenarios.make("fixture", "fixture")
        const view = createTemporaryObject(contentComponent, testCase, { controller: scenario.controller })
        verify(view)
        tryCompare(findChild(view, "refreshButton"), "enabled", true)
        // The tab reads the history only when first shown.
        verify(!view.controller.history.hasStory)
        keySequence("Ctrl+4")
        compare(view.controller.selectedTab, 3)
        const history = findChild(view, "historyView")
        verify(history)
        tryCompare(view.controller.history, "hasStory", true)
        tryCompare(view.controller.history, "reading", false)
        return { scenario: scenario, view: view, history: history }
    }

    function test_theStoryIsToldAnswerFirst() {
        const s = show()
        const headline = findChild(s.history, "historyHeadline")
        verify(headline)
        compare(headline.text, s.view.controller.history.hosts[0].headline)
        verify(headline.text.startsWith("It did not sleep when the lid was closed"), headline.text)
        compare(String(headline.color), String(Theme.named("orange")))
        const rows = s.view.controller.history.hosts[0].rows
        verify(rows.length >= 5, rows.length)
        for (let i = 0; i < rows.length; ++i) {
            const row = findChild(s.history, "historyRow" + i)
            verify(row, "row " + i)
            compare(row.Accessible.name, rows[i].when + ": " + rows[i].sentence)
            // The record's lines follow, after their label; a line without any has none.
            compare(row.Accessible.description, rows[i].evidence.length > 0 ? "From the record: " + rows[i].evidence : "")
            compare(row.parent.Accessible.name, "What happened")
        }
    }

    // Bars and marks sit where the model puts them, as fractions of the timeline's width.
    function test_theTimelineIsDrawnFromTheModelsPlaces() {
        const s = show()
        const timeline = findChild(s.history, "historyTimeline")
        verify(timeline)
        const host = s.view.controller.history.hosts[0]
        const bars = []
        const marks = []
        for (let i = 0; i < timeline.children.length; ++i) {
            const child = timeline.children[i]
            if (child.objectName === "historyBar") bars.push(child)
            if (child.objectName === "historyMark") marks.push(child)
        }
        compare(bars.length, host.bars.length)
        compare(marks.length, host.marks.length)
        let covered = 0
        for (let i = 0; i < bars.length; ++i) {
            fuzzyCompare(bars[i].x, host.bars[i].start * timeline.width, 0.5)
            covered += host.bars[i].width
        }
        fuzzyCompare(covered, 1, 1e-9)
        verify(host.bars.some(bar => bar.state === "heldAwake"))
        verify(host.bars.some(bar => bar.state === "asleep"))
        // What a reader hears of the picture: its name and every stretch in words.
        compare(timeline.Accessible.name, host.timelineName)
        compare(timeline.Accessible.description, host.timelineDescription)
        verify(timeline.Accessible.description.indexOf("Held awake, ") >= 0, timeline.Accessible.description)
    }

    function test_TabMovesThroughTheTimelineAndTheLines() {
        const s = show()
        const timeline = findChild(s.history, "historyTimeline")
        const readAgain = findChild(s.history, "historyReadAgain")
        readAgain.forceActiveFocus()
        keyClick(Qt.Key_Tab)
        verify(timeline.activeFocus, String(s.view.Window.activeFocusItem))
        keyClick(Qt.Key_Tab)
        verify(findChild(s.history, "historyRow0").activeFocus, String(s.view.Window.activeFocusItem))
        keyClick(Qt.Key_Tab)
        verify(findChild(s.history, "historyRow1").activeFocus, String(s.view.Window.activeFocusItem))
    }

    function test_CopyTakesTheStoryAsTheReportPrintsIt() {
        const s = show()
        keySequence(StandardKey.Copy)
        compare(s.scenario.pasteboard, s.scenario.expectedReport(3))
        verify(s.scenario.pasteboard.startsWith("What happened while you were away\n"), s.scenario.pasteboard)
    }

    function test_ReadAgainReadsAgainWithoutEmptyingTheTab() {
        const s = show()
        const before = s.view.controller.history.hosts
        mouseClick(findChild(s.history, "historyReadAgain"))
        tryCompare(s.view.controller.history, "reading", false)
        compare(s.view.controller.history.hosts, before)
        compare(findChild(s.history, "historyError").visible, false)
    }
}
