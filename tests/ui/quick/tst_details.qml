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

    function show(assertions, height) {
        const scenario = Scenarios.make(assertions, "fixture")
        const view = createTemporaryObject(contentComponent, testCase,
                                           { controller: scenario.controller, height: height ?? 2000 })
        verify(view)
        tryCompare(findChild(view, "refreshButton"), "enabled", true)
        view.controller.selectedTab = 2
        const details = findChild(view, "detailsView")
        tryCompare(details, "visible", true)
        const text = findChild(details, "detailsText")
        verify(text)
        return { scenario: scenario, view: view, details: details, text: text }
    }

    // The tab's text as the user selects and copies it and a reader reads it, a line each
    // (the document ends a paragraph with U+2029 and a line within one with U+2028).
    function lines(text) {
        return text.getText(0, text.length).split(/[\u2028\u2029]/)
    }

    // The raw text as the tab shows it: line for line, an empty line as one space.
    function shown(raw) {
        return raw.split("\n").map(line => line.length > 0 ? line : " ")
    }

    // The colour the document gives the run that reads `words`.
    function colourOf(text, words) {
        const at = text.text.indexOf(">" + words + "<")
        verify(at > 0, words)
        const style = text.text.lastIndexOf("style=\"", at)
        const found = /color:(#[0-9a-f]{6})/.exec(text.text.slice(style, at))
        return found ? found[1] : ""
    }

    function test_noOutputWithoutAReading() {
        const s = show("fail")
        compare(lines(s.text), ["pmset -g assertions", "(no output)", "pmset -g", "(no output)"])
        compare(colourOf(s.text, "(no output)"), Theme.cssNamed("secondary"))
    }

    function test_everyLineIsShownVerbatimUnderItsHeading() {
        const s = show("fixture")
        const expected = ["pmset -g assertions"].concat(shown(s.scenario.fixtureText("assertions.txt")),
                                                        ["pmset -g"], shown(s.scenario.fixtureText("settings.txt")))
        // Leading spaces, tabs and quotes stay; the listing's final line feed is a blank last line.
        compare(lines(s.text), expected)
        // The colours are the lines' own: a section header in the primary colour, an idle
        // sleep lock orange, a background task blue, a line that starts with a tab dimmed.
        compare(colourOf(s.text, "Listed by owning process:"), Theme.cssNamed("primary"))
        const all = lines(s.text)
        compare(colourOf(s.text, all.find(l => l.indexOf("PreventUserIdleSystemSleep     1") >= 0)), Theme.cssNamed("orange"))
        compare(colourOf(s.text, all.find(l => l.indexOf("BackgroundTask      ") >= 0)), Theme.cssNamed("blue"))
        compare(colourOf(s.text, all.find(l => l.startsWith("\t"))), Theme.cssNamed("secondary"))
    }

    // Consecutive lines follow one another with no space between them, also where one of
    // the paragraphs the lines are grouped in ends; a heading keeps its space below.
    function test_linesFollowOneAnotherWithoutSpacing() {
        const s = show("fixture")
        const whole = lines(s.text)
        s.view.controller.details.linesAParagraph = 3
        compare(lines(s.text), whole, "grouped by three")
        waitForRendering(s.details)
        const all = lines(s.text)
        const starts = []
        let at = 0
        for (const line of all) {
            starts.push(at)
            at += line.length + 1
        }
        const lineHeight = s.text.positionToRectangle(starts[2]).y - s.text.positionToRectangle(starts[1]).y
        verify(lineHeight > 0)
        compare(s.text.positionToRectangle(starts[1]).y - s.text.positionToRectangle(starts[0]).y > lineHeight + 10, true,
                "the heading's space below")
        // The short lines of the system-wide block, one row each, across paragraph ends.
        const first = all.findIndex(l => l.indexOf("BackgroundTask") >= 0)
        for (let i = first; i < first + 7; ++i)
            compare(s.text.positionToRectangle(starts[i + 1]).y - s.text.positionToRectangle(starts[i]).y, lineHeight, all[i])
    }

    // One text: a selection runs across lines and both sections, and Ctrl+C copies it
    // rather than the tab.
    function test_aSelectionRunsAcrossTheTabAndIsWhatCopyCopies() {
        const s = show("fixture", 500)
        s.text.forceActiveFocus()
        keySequence("Ctrl+A")
        compare(s.text.selectedText.split(/[\u2028\u2029]/), lines(s.text))
        const before = s.scenario.pasteboard
        keySequence("Ctrl+C")
        compare(s.scenario.pasteboard, before, "the tab's report was copied over a selection")
        // With nothing selected, Ctrl+C copies the tab's report, though the text has the focus.
        s.text.deselect()
        keySequence("Ctrl+C")
        compare(s.scenario.pasteboard, s.scenario.expectedReport(2))
    }

    // The text made again (as a live change does) leaves the view where it was read and
    // the caret where it was, not back at the top.
    function test_aNewTextKeepsThePlaceRead() {
        const s = show("fixture", 400)
        s.text.forceActiveFocus()
        for (let i = 0; i < 20; ++i) keyClick(Qt.Key_Down)
        const caret = s.text.cursorPosition
        const y = s.details.flickable.contentY
        verify(y > 0 && caret > 0)
        s.view.controller.details.linesAParagraph = 5
        compare(s.text.cursorPosition, caret)
        compare(s.details.flickable.contentY, y)
    }
}
