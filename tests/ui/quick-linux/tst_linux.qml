import QtQuick
import QtTest
import Lullwick
import LullwickLinuxTest

// The three tabs reading a GNOME laptop live, on the real logind and gnome-session: Linux
// words, rows without held times, the monitor button only where a pid is known, the
// blind spots, the restart evidence and the previous shutdown read from its journal.
TestCase {
    id: testCase
    name: "LinuxScreens"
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

    function part(root, name) {
        const item = findChild(root, name)
        verify(item, name)
        return item
    }

    // The laptop runs on the real services, which need root: without them there is
    // nothing to read, and the test says why.
    function init() {
        const why = LinuxDesktop.unavailable()
        if (why.length > 0) skip(why)
    }

    function show(scenario) {
        if (scenario === undefined) scenario = LinuxDesktop.make()
        const view = createTemporaryObject(contentComponent, testCase, { controller: scenario.controller })
        verify(view)
        tryVerify(() => view.controller.header.statusText.startsWith("Last checked ") && !view.controller.header.spinnerShown, 10000)
        waitForRendering(view)
        return view
    }

    function rows(root) {
        const found = []
        const walk = item => {
            if (item.objectName === "rowTitle") found.push(item)
            for (let i = 0; i < item.children.length; ++i) walk(item.children[i])
        }
        walk(root)
        return found
    }

    function rowOf(title) {
        // The row item holds its title two levels down (title ← RowLayout ← ColumnLayout ← row).
        return title.parent.parent.parent
    }

    function test_summaryReadsTheDesktopInLinuxWords() {
        const view = show()
        const summary = part(view, "summaryView")
        const list = part(summary, "summaryList")
        list.forceLayout()
        verify(part(summary, "intro").text.startsWith("Inhibitor locks are requests to Linux"))
        compare(part(summary, "headline").text, "Currently blocking: idle system sleep, all system sleep, display sleep.")
        compare(part(summary, "errorBox").visible, false)

        const titles = rows(summary)
        const firefox = titles.filter(t => t.text === "Firefox is playing a video")
        verify(firefox.length >= 1, titles.map(t => t.text).join(" | "))
        // GNOME names the application but no pid: no held time, nothing to look up.
        const row = rowOf(firefox[0])
        compare(findChild(row, "heldBadge").visible, false)
        compare(findChild(row, "systemMonitorButton").parent.visible, false)

        const update = titles.filter(t => t.text === "A package update is in progress")
        verify(update.length >= 1)
        const updateRow = rowOf(update[0])
        compare(findChild(updateRow, "systemMonitorButton").parent.visible, true)
        compare(findChild(updateRow, "systemMonitorButton").text, "Open System Monitor")
        verify(findChild(updateRow, "processLine").text.indexOf("(pid " + LinuxDesktop.holder("PackageKit") + ")") >= 0)

        // gnome-session's mirror of the GNOME list is not shown twice.
        verify(!titles.some(t => t.text.indexOf("user session inhibited") >= 0))

        // The blind spots close the list.
        list.positionViewAtEnd()
        list.forceLayout()
        waitForRendering(view)
        compare(part(summary, "summaryCaveat").visible, true)
        compare(view.controller.header.statusText.startsWith("Last checked "), true)
    }

    function test_detailsShowEverySourceBlock() {
        const view = show()
        view.controller.selectedTab = 2
        waitForRendering(view)
        const headings = []
        const details = view.controller.details
        for (let i = 0; i < details.count; ++i) {
            if (details.get(i).kind === "heading") headings.push(details.get(i).text)
        }
        compare(headings, ["logind inhibitor locks", "GNOME session inhibitors", "Sources read", "logind settings"])
        // The colours are said in words, first, then the blocks under their headings.
        const text = part(view, "detailsText")
        // Paragraphs end with U+2029, lines within one with U+2028; a table's cells sit
        // between U+FDD0 and U+FDD1.
        const lines = text.getText(0, text.length).split(/[\u2028\u2029\ufdd0\ufdd1]+/)
        verify(lines[0].startsWith("Orange lines hold sleep off"), lines[0])
        let at = 0
        for (const heading of headings) {
            const found = lines.indexOf(heading, at)
            verify(found > at, heading)
            at = found
        }
    }

    function test_detailsTablesFitTheWindowCellByCell() {
        const view = show()
        view.width = 600
        view.controller.selectedTab = 2
        waitForRendering(view)
        const text = part(view, "detailsText")
        const plain = text.getText(0, text.length)
        const right = text.width - text.rightPadding
        // Each lock's mode, its last cell, ends inside the window, on its row's first line.
        const whos = ["NetworkManager", "GNOME Shell", "gsd-media-keys", "packagekitd"]
        for (const who of whos) {
            const start = plain.indexOf(who)
            verify(start > 0, who)
            const mode = plain.slice(start).search(/(delay|block)/) + start
            const rowTop = text.positionToRectangle(start).y
            const modeEnd = text.positionToRectangle(mode + 5)
            verify(modeEnd.x <= right + 0.5, who + ": " + modeEnd.x + " > " + right)
            compare(text.positionToRectangle(mode).y, rowTop, who)
        }
        // The key handler's long list wraps inside its own cell: its row grows, the
        // columns stay.
        const keys = plain.indexOf("handle-power-key")
        const keysEnd = plain.indexOf("hibernate-key") + "hibernate-key".length
        const keysRect = text.positionToRectangle(keys)
        verify(text.positionToRectangle(keysEnd).y > keysRect.y)
        compare(text.positionToRectangle(keysEnd).x >= keysRect.x, true)
        compare(text.positionToRectangle(plain.indexOf("shutdown:sleep")).x, keysRect.x, "WHAT is one column")
    }

    function test_restartRanksTheEvidenceAndReadsTheLastShutdown() {
        const view = show()
        view.controller.selectedTab = 1
        const restart = part(view, "restartView")
        verify(part(restart, "restartIntro").text.indexOf("Linux") >= 0)
        view.controller.analyze()
        tryCompare(part(restart, "analyzeButton"), "text", "Analyze again", 15000)
        tryCompare(part(restart, "analyzeButton"), "enabled", true)
        waitForRendering(view)
        compare(part(restart, "verdict").text, "Found likely causes that are holding up restart.")

        let card = null
        for (let i = 0; findChild(restart, "findingCard" + i); ++i) {
            const c = findChild(restart, "findingCard" + i)
            if (part(c, "findingSource").text === "Previous shutdown") card = c
        }
        verify(card, "the previous-shutdown card")
        const button = part(card, "decodeButton")
        compare(button.text, "Read last shutdown")
        compare(findChild(card, "revealButton").visible, false)
        mouseClick(button)
        tryVerify(() => view.controller.restart.stall.hasDecodedLine
                  && view.controller.restart.stall.decodeEnabled, 15000)
        verify(view.controller.restart.stall.decodedLine.indexOf("unattended-upgrades.service") >= 0,
               view.controller.restart.stall.decodedLine)
        compare(view.controller.restart.stall.decodeLabel, "Read again")
    }

    function test_withoutABusTheErrorAndTheSourcesTriedAreShownAndCopied() {
        const scenario = LinuxDesktop.makeWithoutBuses()
        const view = createTemporaryObject(contentComponent, testCase, { controller: scenario.controller })
        verify(view)
        tryVerify(() => !view.controller.header.spinnerShown
                  && view.controller.header.statusText.startsWith("Couldn’t read"), 10000)
        LinuxDesktop.restoreBuses()
        waitForRendering(view)

        const summary = part(view, "summaryView")
        const error = "Lullwick can’t reach systemd-logind: this session has no system bus. "
                      + "Run Lullwick inside your desktop session."
        compare(part(summary, "errorBox").visible, true)
        compare(view.controller.header.statusText, "Couldn’t read the power services. Click Refresh to try again.")
        const copy = part(view, "copyButton")
        compare(copy.enabled, true)
        mouseClick(copy)
        compare(scenario.pasteboard, error)

        // Details: the sources tried, with how each answered.
        view.controller.selectedTab = 2
        waitForRendering(view)
        const details = view.controller.details
        const lines = []
        for (let i = 0; i < details.count; ++i) lines.push(details.get(i).kind + ": " + details.get(i).text)
        compare(lines[0], "heading: Sources read")
        verify(lines.indexOf("line: logind: couldn’t be read: this session has no system bus") > 0, lines.join("\n"))
        verify(lines.some(l => l.startsWith("line: GNOME session: not checked: ")), lines.join("\n"))
        compare(copy.enabled, true)
        mouseClick(copy)
        verify(scenario.pasteboard.startsWith("=== Sources read ===\nlogind: couldn’t be read"), scenario.pasteboard)
    }

    function test_aSettingsLinkWithNoAppSaysSo() {
        const scenario = LinuxDesktop.make()
        const view = show(scenario)
        const summary = part(view, "summaryView")
        const list = part(summary, "summaryList")
        list.positionViewAtEnd()
        list.forceLayout()
        waitForRendering(view)
        const message = part(summary, "linkMessage")
        compare(message.visible, false)

        scenario.cannotOpen("battery")
        mouseClick(part(summary, "settingsLink1"))
        compare(message.visible, true)
        compare(message.text, "Lullwick found no settings app here that opens this page. "
                              + "Look for it in your desktop’s own settings.")
        compare(scenario.desktopRequests, [])
        // A screen reader is told, wherever its focus is.
        const announcer = part(view, "announcer")
        compare(announcer.Accessible.role, Accessible.Notification)
        compare(announcer.Accessible.name, message.text)
        compare(announcer.visible, true)

        // A link that opens clears the message.
        mouseClick(part(summary, "settingsLink0"))
        compare(message.visible, false)
        compare(scenario.desktopRequests, ["openSettings:lockScreen"])
    }

    // A helpdesk opens what it was sent: each kind names its file and what it can't hold.
    function test_savedLinuxReadingsOpenInLinuxWords() {
        const scenario = LinuxDesktop.make()
        const view = show(scenario)
        const summary = part(view, "summaryView")
        const liveReport = scenario.expectedReport(0)
        const json = scenario.detailsJson()

        const list = "WHO          UID  USER  PID  COMM  WHAT       WHY                      MODE\n"
                   + "Photo backup 1000 alice 4242 rsync sleep:idle Copying 40 GB to the NAS block\n\n"
                   + "1 inhibitors listed.\n"
        view.controller.openSavedListing(scenario.saveFile("inhibit-list.txt", list))
        tryVerify(() => view.controller.header.statusText.startsWith("Showing inhibit-list.txt, captured "), 5000)
        compare(view.controller.summary.headline.text, "Currently blocking: idle system sleep, all system sleep. "
                + "Some sources aren’t in this file: GNOME session, KDE power management.")
        const system = view.controller.summary.sections.find(section => section.key === "system")
        compare(system.rows.count, 1)
        compare(system.rows.get(0).title, "Copying 40 GB to the NAS")

        view.controller.openSavedListing(scenario.saveFile("gnome.txt", "org.gnome.Totem: Playing a video (idle)\n"))
        tryVerify(() => view.controller.header.statusText.startsWith("Showing gnome.txt, captured "), 5000)
        verify(view.controller.summary.headline.text.indexOf("Some sources aren’t in this file: logind") > 0,
               view.controller.summary.headline.text)

        // Its own Details JSON opens as the reading it was saved from.
        view.controller.openSavedListing(scenario.saveFile("saved.json", json))
        tryVerify(() => view.controller.header.statusText.startsWith("Showing saved.json, captured "), 5000)
        compare(scenario.expectedReport(0), liveReport)

        // A file that is none of them says so; what was shown stays.
        view.controller.openSavedListing(scenario.saveFile("hostname", "alices-laptop\n"))
        tryCompare(part(summary, "errorBox"), "visible", true)
        compare(part(summary, "errorText").text, "This file isn’t a saved reading Lullwick knows (a pmset listing, "
                + "a systemd-inhibit or gnome-session-inhibit listing, or Lullwick’s JSON).")
        verify(view.controller.header.statusText.startsWith("Showing saved.json"))
    }
}
