import QtQuick
import QtTest
import Lullwick
import LullwickTest

TestCase {
    id: testCase
    name: "Restart"
    when: windowShown
    visible: true
    width: 760
    height: 900

    Component {
        id: contentComponent
        ContentView {
            width: 760
            height: 900
        }
    }

    readonly property string reading: "Reading pmset, scanning loginwindow logs…"

    function show(restart) {
        const scenario = Scenarios.make("fixture", restart)
        const view = createTemporaryObject(contentComponent, testCase, { controller: scenario.controller })
        verify(view)
        view.controller.selectedTab = 1
        return { scenario: scenario, view: view, restart: findChild(view, "restartView") }
    }

    function part(root, name) {
        const item = findChild(root, name)
        verify(item, name)
        return item
    }

    function analyzed(s) {
        tryCompare(part(s.restart, "analyzeButton"), "text", "Analyze again")
        tryCompare(part(s.restart, "analyzeButton"), "busy", false)
        // The new cards are laid out on the next frame; a person clicks only after it.
        waitForRendering(s.view)
    }

    function cards(s) {
        const result = []
        for (let i = 0; findChild(s.restart, "findingCard" + i); ++i)
            result.push(findChild(s.restart, "findingCard" + i))
        return result
    }

    function stallCard(s) {
        return cards(s).find(c => part(c, "findingSource").text === "Shutdown stall report")
    }

    // `ready`: not busy with an analysis (busy, it keeps the keyboard's focus all the same).
    function expectBar(s, label, ready, spinner, status) {
        const button = part(s.restart, "analyzeButton")
        compare(button.text, label)
        compare(button.busy, !ready)
        verify(button.enabled)
        compare(part(s.restart, "analyzeSpinner").visible, spinner)
        compare(part(s.restart, "analyzeStatus").visible, status.length > 0)
        if (status.length > 0)
            verify(part(s.restart, "analyzeStatus").text.startsWith(status), part(s.restart, "analyzeStatus").text)
    }

    function expectBelow(s, hint, analysis) {
        compare(part(s.restart, "restartHint").visible, hint, "hint")
        compare(part(s.restart, "verdict").visible, analysis, "verdict")
        compare(part(s.restart, "caveat").visible, analysis, "caveat")
        compare(cards(s).length > 0, analysis, "cards")
    }

    function test_fresh() {
        const s = show("fixture")
        expectBar(s, "Analyze", true, false, "")
        expectBelow(s, true, false)
    }

    function test_firstAnalysisRunning() {
        const s = show("holdAnalyze")
        mouseClick(part(s.restart, "analyzeButton"))
        tryCompare(part(s.restart, "analyzeSpinner"), "visible", true)
        expectBar(s, "Analyze", false, true, reading)
        expectBelow(s, false, false)
        s.scenario.releaseRestart()
        analyzed(s)
    }

    function test_analysisShown() {
        const s = show("fixture")
        mouseClick(part(s.restart, "analyzeButton"))
        analyzed(s)
        expectBar(s, "Analyze again", true, false, "Checked 1:18:46\u202FPM")
        expectBelow(s, false, true)
        compare(part(s.restart, "verdict").text, "Found a likely cause that's holding up restart.")
        compare(part(cards(s)[0], "severityBadge").text, "Likely")
    }

    function test_analysingAgainKeepsThePreviousAnalysis() {
        const s = show("holdAfterFirstAnalyze")
        mouseClick(part(s.restart, "analyzeButton"))
        analyzed(s)
        mouseClick(part(s.restart, "analyzeButton"))
        tryCompare(part(s.restart, "analyzeSpinner"), "visible", true)
        expectBar(s, "Analyze again", false, true, reading)
        expectBelow(s, false, true)
        s.scenario.releaseRestart()
        analyzed(s)
    }

    function test_decoding() {
        const s = show("holdDecode")
        mouseClick(part(s.restart, "analyzeButton"))
        analyzed(s)
        const decode = part(stallCard(s), "decodeButton")
        compare(decode.text, "Decode latest stall report")
        mouseClick(decode)
        tryCompare(part(stallCard(s), "decodeSpinner"), "visible", true)
        compare(part(stallCard(s), "decodeButton").busy, true)
        compare(part(stallCard(s), "decodeButton").Accessible.name, "Decode latest stall report")
        expectBar(s, "Analyze again", true, false, "Checked 1:18:46\u202FPM")
        expectBelow(s, false, true)
        s.scenario.releaseRestart()
        tryCompare(part(stallCard(s), "decodeButton"), "text", "Decode again")
        compare(part(stallCard(s), "decodedText").text, "Process that hung the shutdown: DPSubmissionService [1244]")
        verify(part(stallCard(s), "decodedLine").visible)
    }

    function test_onlyTheStallCardCarriesTheStallControls() {
        const s = show("fixture")
        mouseClick(part(s.restart, "analyzeButton"))
        analyzed(s)
        const all = cards(s)
        verify(all.length >= 3, "cards: " + all.length)
        let stall = 0
        for (const card of all) {
            const isStall = part(card, "findingSource").text === "Shutdown stall report"
            compare(part(card, "stallControls").visible, isStall, part(card, "findingTitle").text)
            if (isStall) {
                ++stall
                verify(part(card, "revealButton").visible)
                mouseClick(part(card, "revealButton"))
            }
        }
        compare(stall, 1)
        compare(s.scenario.desktopRequests,
                ["revealFile:" + s.scenario.reportsDir + "/shutdown_stall_2026-05-18-151846_Mac.shutdownStall"])
    }

    function test_decodeLabels() {
        const s = show("decodeFails")
        mouseClick(part(s.restart, "analyzeButton"))
        analyzed(s)
        compare(part(stallCard(s), "decodeButton").text, "Decode latest stall report")
        verify(!part(stallCard(s), "decodedLine").visible)
        mouseClick(part(stallCard(s), "decodeButton"))
        tryCompare(part(stallCard(s), "decodeButton"), "text", "Decode again")
        compare(part(stallCard(s), "decodedText").text,
                "Process that hung the shutdown: Couldn’t decode automatically. Click “Reveal report” and open it in Console, or run spindump on it from Terminal with sudo.")
        // A new analysis drops the decoded line.
        mouseClick(part(s.restart, "analyzeButton"))
        tryCompare(part(stallCard(s), "decodeButton"), "text", "Decode latest stall report")
        verify(!part(stallCard(s), "decodedLine").visible)
    }

    function test_analyzeShortcutOnlyOnTheRestartTab() {
        const s = show("fixture")
        s.view.controller.selectedTab = 0
        s.view.forceActiveFocus()
        keySequence("Ctrl+Shift+A")
        wait(100)
        verify(!s.view.controller.restart.showsAnalysis)
        s.view.controller.selectedTab = 1
        keySequence("Ctrl+Shift+A")
        analyzed(s)
    }
    function test_layout() {
        const s = show("fixture")
        waitForRendering(s.view)
        const intro = part(s.restart, "restartIntro")
        const button = part(s.restart, "analyzeButton")
        const introPos = intro.mapToItem(s.restart, 0, 0)
        compare(introPos.x, 20)
        compare(introPos.y, 20)
        compare(intro.width, s.restart.width - 40)
        verify(button.width >= 120, "width " + button.width)
        compare(button.mapToItem(s.restart, 0, 0).y - (introPos.y + intro.height), 18)
        // Prominent: filled with the accent colour, dark enough for its text.
        compare(button.background.color, Theme.accentFill)

        mouseClick(button)
        analyzed(s)
        const verdict = part(s.restart, "verdict")
        compare(verdict.pixelSize, 15)
        compare(verdict.weight, Font.Medium)
        const status = part(s.restart, "analyzeStatus")
        compare(status.mapToItem(s.restart, 0, 0).x - button.mapToItem(s.restart, button.width, 0).x, 12)

        const card = stallCard(s)
        compare(card.radius, 10)
        compare(card.color.a.toFixed(2), "0.06")
        compare(card.width, s.restart.width - 40)
        const title = part(card, "findingTitle")
        compare(title.font.pixelSize, 13)
        verify(title.font.bold)
        const badge = part(card, "severityBadge")
        compare(badge.text, "Possible")
        compare([badge.leftPadding, badge.rightPadding, badge.topPadding, badge.bottomPadding], [7, 7, 2, 2])
        compare(badge.background.color.a.toFixed(2), "0.14")
        compare(badge.background.radius, badge.height / 2)
        compare(badge.mapToItem(card, badge.width, 0).x, card.width - 14)
        const detail = part(card, "findingDetail")
        compare(detail.mapToItem(card, 0, 0).x, 14)
        compare(detail.font.pixelSize, 12)
        const advice = part(card, "findingAdvice")
        const controls = part(card, "stallControls")
        const source = part(card, "findingSource")
        // Eight apart, and two more above the stall controls.
        compare(controls.mapToItem(card, 0, 0).y - advice.mapToItem(card, 0, advice.height).y, 10)
        compare(source.mapToItem(card, 0, 0).y - controls.mapToItem(card, 0, controls.height).y, 8)
        compare(card.height - source.mapToItem(card, 0, source.height).y, 14)
        compare(source.font.pixelSize, 10)
        compare(source.color.toString(), Theme.secondary.toString())
    }

    function test_decodeSpinnerIsAVisibleRing() {
        const s = show("holdDecode")
        mouseClick(part(s.restart, "analyzeButton"))
        analyzed(s)
        mouseClick(part(stallCard(s), "decodeButton"))
        const spinner = part(stallCard(s), "decodeSpinner")
        tryCompare(spinner, "visible", true)
        compare(part(stallCard(s), "decodeButton").text, "")
        compare(spinner.contentItem.width, 16)
        s.scenario.releaseRestart()
        tryCompare(part(stallCard(s), "decodeButton"), "text", "Decode again")
    }

    function test_analyzeShortcutDoesNothingWhileAnalysing() {
        const s = show("holdAnalyze")
        const shortcut = findChild(s.view, "analyzeShortcut")
        verify(shortcut)
        compare(shortcut.enabled, true)
        s.view.forceActiveFocus()
        keySequence("Ctrl+Shift+A")
        tryCompare(part(s.restart, "analyzeSpinner"), "visible", true)
        compare(shortcut.enabled, false)
        compare(part(s.restart, "analyzeButton").busy, true)
        s.scenario.releaseRestart()
        analyzed(s)
        compare(shortcut.enabled, true)
    }
}
