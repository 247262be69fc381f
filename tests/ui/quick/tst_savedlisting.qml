import QtQuick
import QtQuick.Controls
import QtTest
import Lullwick
import LullwickTest

// Open Saved Listing: the dialog (Ctrl+O), a file dropped on the window, the errors that
// keep what was shown, and Refresh back to the live reading.
TestCase {
    id: testCase
    name: "SavedListing"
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

    // A listing unlike the live one: Time Machine holding all sleep.
    readonly property string backupListing:
        "2026-12-17 11:02:46 +0100 \n" +
        "Assertion status system-wide:\n" +
        "   PreventSystemSleep             1\n" +
        "Listed by owning process:\n" +
        "   pid 501(backupd): [0x0000c8a4000190a1] 00:10:00 PreventSystemSleep named: \"Time Machine backup\" \n" +
        "No kernel assertions.\n"
    readonly property string backupSettings: "System-wide power settings:\n SleepDisabled\t\t0\n"
    readonly property string savedStatus: "Showing backup.txt, captured 10:02:46\u202FAM"
    readonly property string liveStatus: "Last checked 1:18:46\u202FPM"

    // A section's rows, read from its row list.
    function rowsOf(section) {
        const rows = []
        for (let i = 0; i < section.rows.count; ++i) rows.push(section.rows.get(i))
        return rows
    }

    // The Details as sections of heading, output flag and coloured lines, read from the
    // controller's list of entries.
    function detailsOf(controller) {
        const model = controller.details
        const sections = []
        for (let i = 0; i < model.count; ++i) {
            const entry = model.get(i)
            if (entry.kind === "heading") {
                sections.push({ heading: entry.text, hasOutput: true, lines: [] })
            } else if (entry.kind === "noOutput") {
                sections[sections.length - 1].hasOutput = false
            } else {
                sections[sections.length - 1].lines.push(entry.runs)
            }
        }
        return sections
    }

    function show(assertions) {
        const scenario = Scenarios.make(assertions || "fixture", "fixture")
        const view = createTemporaryObject(contentComponent, testCase, { controller: scenario.controller })
        verify(view)
        const s = { scenario: scenario, view: view, summary: findChild(view, "summaryView") }
        waitIdle(s)
        return s
    }

    function part(root, name) {
        const item = findChild(root, name)
        verify(item, name)
        return item
    }

    function waitIdle(s) {
        tryCompare(part(s.view, "refreshButton"), "enabled", true)
    }

    function status(s) {
        return part(s.view, "statusLine").text
    }

    function saveBackup(s) {
        s.scenario.saveFile("backup-settings.txt", backupSettings)
        return s.scenario.saveFile("backup.txt", backupListing)
    }

    // The saved listing is on every part of the window that shows a reading.
    function expectBackupShown(s) {
        tryCompare(part(s.view, "statusLine"), "text", savedStatus)
        const summary = s.view.controller.summary
        compare(summary.headline.text, "Currently blocking: idle system sleep, all system sleep, display sleep.")
        compare(part(s.summary, "headline").text, summary.headline.text)
        const system = rowsOf(summary.sections.find(section => section.key === "system"))
        compare(system.length, 1)
        compare(system[0].title, "Time Machine is running a backup")
        // Its PIDs are another machine's: no name is looked up for them.
        compare(system[0].hasCreatedForLine, false)
        verify(!summary.showsOthers)
        const details = detailsOf(s.view.controller)
        compare(details[0].heading, "pmset -g assertions")
        // Every line as saved; the empty one after the last line feed shows as a space.
        compare(details[0].lines.map(line => line.map(run => run.text).join("")).join("\n"), backupListing + " ")
        compare(details[1].heading, "pmset -g")
        compare(details[1].lines[0].map(run => run.text).join(""), "System-wide power settings:")
        // Copy gives the saved listing's reports.
        for (const tab of [0, 2]) {
            s.view.controller.selectedTab = tab
            mouseClick(part(s.view, "copyButton"))
            compare(s.scenario.pasteboard, s.scenario.expectedReport(tab), "tab " + tab)
        }
        verify(s.scenario.pasteboard.startsWith("=== pmset -g assertions ===\n" + backupListing))
    }

    // Without a chooser of the desktop's, the window's own opens: a list of the folder's
    // files the arrow keys go through, Return takes the file.
    function test_openThroughTheDialogWithCtrlO() {
        const s = show()
        // Made when first wanted.
        compare(findChild(s.view, "ownListingDialog"), null)
        const url = saveBackup(s)
        s.view.forceActiveFocus()
        keySequence("Ctrl+O")
        const dialog = part(s.view, "ownListingDialog")
        compare(dialog.title, "Open Saved Listing")
        tryCompare(dialog, "opened", true)
        dialog.folder = url.toString().replace(/\/backup\.txt$/, "")
        const list = findChild(dialog.contentItem, "fileList")
        tryCompare(list, "activeFocus", true)
        // The saved listing and its settings beside it.
        tryVerify(() => list.count === 2, 5000, "the folder is listed")
        // Down to the saved file, as a keyboard does.
        for (let i = 0; i < list.count && list.currentItem.text !== "backup.txt"; ++i) keyClick(Qt.Key_Down)
        compare(list.currentItem.text, "backup.txt")
        compare(list.currentItem.Accessible.name, "backup.txt")
        keyClick(Qt.Key_Return)
        tryCompare(dialog, "visible", false)
        expectBackupShown(s)
        compare(s.scenario.assertionReadings, 1)
    }

    // The chooser's controls, in Tab's order, each named for a reader; a folder says it
    // is one, Return opens it and Backspace goes back up.
    function test_theOwnChooserIsKeyboardAndReaderFriendly() {
        const s = show()
        const url = saveBackup(s)
        s.scenario.saveFile("notes/inner.txt", "x")
        s.view.openSavedListing()
        const dialog = part(s.view, "ownListingDialog")
        tryCompare(dialog, "opened", true)
        dialog.folder = url.toString().replace(/\/backup\.txt$/, "")
        const list = findChild(dialog.contentItem, "fileList")
        tryCompare(list, "activeFocus", true)
        tryVerify(() => list.count >= 2)
        const order = []
        for (let i = 0; i < 5; ++i) {
            keyClick(Qt.Key_Tab)
            const focused = s.view.Window.activeFocusItem
            order.push(focused.objectName + ":" + focused.Accessible.name)
        }
        compare(order, ["fileTypeBox:File type", "cancelButton:Cancel", "openButton:Open",
                        "upFolderButton:Up one folder", "folderField:Folder"])
        keyClick(Qt.Key_Tab)
        // The list's current item has the focus, which a reader says.
        compare(s.view.Window.activeFocusItem, list.currentItem)
        // Folders first: the one made above.
        compare(list.currentItem.Accessible.name, "notes, folder")
        keyClick(Qt.Key_Return)
        tryVerify(() => list.count === 1 && list.currentItem && list.currentItem.text === "inner.txt")
        keyClick(Qt.Key_Backspace)
        tryVerify(() => list.currentItem && list.currentItem.text === "notes")
        keyClick(Qt.Key_Escape)
        tryCompare(dialog, "visible", false)
        compare(status(s), liveStatus)
    }

    function test_cancelledDialogChangesNothing() {
        const s = show()
        s.view.openSavedListing()
        const dialog = part(s.view, "ownListingDialog")
        tryCompare(dialog, "visible", true)
        dialog.reject()
        tryCompare(dialog, "visible", false)
        compare(status(s), liveStatus)
    }

    function test_dropOpensTheListingAndKeepsTheTab() {
        const s = show()
        s.view.controller.selectedTab = 2
        verify(Scenarios.dropUrls(s.view, [saveBackup(s)]))
        tryCompare(part(s.view, "statusLine"), "text", savedStatus)
        compare(s.view.controller.selectedTab, 2)
        expectBackupShown(s)
    }

    function test_openFromTheRestartTabShowsTheSummary() {
        const s = show()
        s.view.controller.selectedTab = 1
        s.view.controller.openSavedListing(saveBackup(s))
        tryCompare(part(s.view, "statusLine"), "text", savedStatus)
        compare(s.view.controller.selectedTab, 0)
        // The Restart tab says its evidence is this computer's, not the file's.
        s.view.controller.selectedTab = 1
        const note = part(part(s.view, "restartView"), "savedFileNote")
        compare(note.visible, true)
        compare(note.text, "The Summary and Details show “backup.txt”. Restart evidence isn’t in saved readings: "
                           + "what Analyze finds comes from this computer, now.")
        mouseClick(part(s.view, "refreshButton"))
        tryCompare(part(s.view, "statusLine"), "text", liveStatus)
        compare(note.visible, false)
    }

    // A file that is no listing says so, and what was shown stays.
    function test_aFileThatIsNoListingSaysSoAndKeepsTheLiveReading() {
        const s = show()
        const live = s.view.controller.summary.headline.text
        s.view.controller.openSavedListing(s.scenario.saveFile("hostname", "alices-macbook\n"))
        tryCompare(part(s.summary, "errorBox"), "visible", true)
        const error = part(s.summary, "errorText").text
        verify(error.startsWith("This file isn’t a saved reading Lullwick knows"), error)
        compare(status(s), liveStatus)
        compare(s.view.controller.summary.headline.text, live)
    }

    function test_onlyFilesOnThisComputerCanBeDropped() {
        const s = show()
        verify(!Scenarios.dropUrls(s.view, ["https://example.com/backup.txt"]))
        wait(50)
        compare(status(s), liveStatus)
        verify(!part(s.summary, "errorBox").visible)
    }

    function test_refreshReturnsToTheLiveReading() {
        const s = show()
        const live = s.view.controller.summary.headline.text
        const liveSettings = detailsOf(s.view.controller)[1].lines.length
        verify(Scenarios.dropUrls(s.view, [saveBackup(s)]))
        tryCompare(part(s.view, "statusLine"), "text", savedStatus)
        mouseClick(part(s.view, "refreshButton"))
        tryCompare(part(s.view, "statusLine"), "text", liveStatus)
        waitIdle(s)
        compare(s.scenario.assertionReadings, 2)
        compare(s.view.controller.summary.headline.text, live)
        compare(detailsOf(s.view.controller)[1].lines.length, liveSettings)
        // The live reading's names are looked up again.
        const idle = s.view.controller.summary.sections.find(section => section.key === "idleSystem")
        verify(rowsOf(idle).some(row => row.createdForLine === "Created for Spotify (pid 2210)"))
    }

    function test_aListingWithoutItsSettingsFileHasNoSettings() {
        const s = show()
        verify(Scenarios.dropUrls(s.view, [s.scenario.saveFile("alone.txt", backupListing)]))
        tryCompare(part(s.view, "statusLine"), "text", "Showing alone.txt, captured 10:02:46\u202FAM")
        compare(detailsOf(s.view.controller)[1].hasOutput, false)
    }

    function test_filesThatCannotBeOpenedKeepWhatWasShown_data() {
        const opening = (name, what) => "Couldn’t open “" + name + "”: " + what
        return [
            { tag: "folder", make: s => ({ url: s.scenario.folderUrl(),
                                           message: opening("folder.txt", "it’s a folder, not a saved listing.") }) },
            { tag: "unreadable", make: s => {
                const file = s.scenario.unreadableFile()
                return { url: file.url, message: opening(file.url.toString().split("/").pop(), file.reason + ".") }
            } },
            { tag: "missing", make: s => ({ url: Qt.resolvedUrl(s.scenario.folderUrl() + "/../gone.txt"),
                                            message: opening("gone.txt", "No such file or directory.") }) },
            // The cap is a parameter: 1 KiB here, 64 MiB in the application.
            { tag: "too large", make: s => ({ url: s.scenario.saveFile("huge.txt", backupListing.repeat(10)),
                                              message: opening("huge.txt", "it’s larger than 1 KiB.") }) },
        ]
    }

    function test_filesThatCannotBeOpenedKeepWhatWasShown(data) {
        for (const shown of ["live", "saved"]) {
            const s = show()
            s.scenario.setSavedListingLimit(1024)
            const before = shown === "live" ? liveStatus : savedStatus
            if (shown === "saved") {
                s.view.controller.openSavedListing(saveBackup(s))
                tryCompare(part(s.view, "statusLine"), "text", savedStatus)
            }
            const summaryBefore = JSON.stringify(s.view.controller.summary)
            const detailsBefore = JSON.stringify(detailsOf(s.view.controller))
            // The error box is on the Summary: the window goes there to show it.
            s.view.controller.selectedTab = 2
            const failing = data.make(s)
            const url = failing.url
            const message = failing.message
            verify(Scenarios.dropUrls(s.view, [url]), shown)
            tryCompare(part(s.summary, "errorText"), "text", message)
            waitIdle(s)
            verify(part(s.summary, "errorBox").visible, shown)
            compare(s.view.controller.selectedTab, 0, shown)
            compare(status(s), before, shown)
            compare(detailsOf(s.view.controller).length, 2)
            compare(JSON.stringify(detailsOf(s.view.controller)), detailsBefore, shown)
            // The Summary shows the same reading, now under the error box.
            const after = s.view.controller.summary
            const earlier = JSON.parse(summaryBefore)
            compare(JSON.stringify(after.sections), JSON.stringify(earlier.sections), shown)
            compare(after.headline.text, earlier.headline.text, shown)
            // A file that opens clears the error.
            s.view.controller.openSavedListing(saveBackup(s))
            tryCompare(part(s.summary, "errorBox"), "visible", false)
        }
    }

    function test_nothingOpensWhileAReadingRuns() {
        const s = show("holdAfterFirst")
        mouseClick(part(s.view, "refreshButton"))
        tryCompare(part(s.view, "refreshButton"), "enabled", false)
        verify(!Scenarios.dropUrls(s.view, [saveBackup(s)]))
        s.view.controller.openSavedListing(saveBackup(s))
        s.view.forceActiveFocus()
        keySequence("Ctrl+O")
        verify(!findChild(s.view, "ownListingDialog"))
        s.scenario.releaseAssertions()
        waitIdle(s)
        compare(status(s), liveStatus)
    }
}
