import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Lullwick

// The window's content: header, divider and the four tabs.
Item {
    id: content
    required property ContentController controller
    readonly property headerValue header: controller.header

    implicitWidth: Theme.windowWidth
    implicitHeight: Theme.windowHeight

    // "Open Saved Listing…": the menu's command and Ctrl+O (Qt maps Ctrl to Command where
    // there is one). The desktop's own chooser where it has one (the portal's); otherwise
    // Qt's dialog where it is the system's (a Mac's), or the window's own.
    function openSavedListing() {
        if (content.header.refreshEnabled)
            controller.chooseSavedListing(content.Window.window)
    }
    Connections {
        target: content.controller
        function onOwnFileDialogWanted() {
            if (content.controller.nativeFileDialog) {
                openListingDialog.open()
            } else {
                if (!content.ownListingDialog) {
                    content.ownListingDialog = ownListingChooser.createObject(content,
                                                                              { controller: content.controller })
                    content.ownListingDialog.chosen.connect(file => content.controller.openSavedListing(file))
                }
                content.ownListingDialog.open()
            }
        }
    }

    // The header (title and status, then Copy and Refresh), the divider, the tabs and the
    // shown tab. Items go in the order the keyboard and a reader take them: the title and
    // status, the tabs, the commands that act on the shown tab, then the tab itself; the
    // layout places them where they are seen.
    Item {
        anchors.fill: parent

        // The header's row, as tall as the taller of its two ends.
        Item {
            id: headerRow
            objectName: "headerRow"
            x: Theme.spacingXXL
            y: Theme.spacingXL
            width: parent.width - 2 * Theme.spacingXXL
            height: Math.max(titleColumn.implicitHeight, commands.implicitHeight)
        }

        ColumnLayout {
            id: titleColumn
            anchors.left: headerRow.left
            anchors.verticalCenter: headerRow.verticalCenter
            spacing: Theme.spacingXXS
            Label {
                objectName: "headerTitle"
                text: content.controller.texts.title
                textFormat: Text.PlainText
                font.pixelSize: Theme.title2
                font.weight: Font.DemiBold
                color: Theme.primary
            }
            Label {
                objectName: "statusLine"
                text: content.header.statusText
                textFormat: Text.PlainText
                font.pixelSize: Theme.caption
                color: Theme.secondary
            }
        }

        // One stop for Tab: the shown tab's button; Left and Right choose the others.
        TabBar {
            id: tabBar
            objectName: "tabBar"
            // Below the divider, centred, on whole pixels as a layout places it.
            x: Math.round((parent.width - width) / 2)
            y: Math.round(divider.y + divider.height + Theme.spacingM)
            currentIndex: content.controller.selectedTab
            onCurrentIndexChanged: content.controller.selectedTab = currentIndex
            Repeater {
                model: content.controller.tabs
                delegate: TabButton {
                    id: tabButton
                    required property tabValue modelData
                    required property int index
                    objectName: "tab" + modelData.title
                    text: modelData.title
                    activeFocusOnTab: checked
                    Keys.onLeftPressed: step(-1)
                    Keys.onRightPressed: step(1)
                    // The next tab (1) or the one before (-1), round at the ends, chosen with
                    // its button focused. Set through the bar's method, an assignment would
                    // cut the bar loose from the tab the controller shows.
                    function step(by: int) {
                        const bar = TabBar.tabBar
                        bar.setCurrentIndex((index + by + bar.count) % bar.count)
                        bar.itemAt(bar.currentIndex).forceActiveFocus(Qt.TabFocusReason)
                    }
                    Accessible.name: text
                    Accessible.role: Accessible.PageTab
                    Accessible.selected: checked
                    Accessible.onPressAction: TabBar.tabBar.setCurrentIndex(index)
                    // Ctrl+1 to Ctrl+4 choose the tabs.
                    readonly property string helpText: Appearance.shortcutText("Ctrl+" + (index + 1))
                    Accessible.description: helpText
                    ToolTip.visible: hovered
                    ToolTip.delay: Theme.toolTipDelay
                    ToolTip.text: helpText
                    icon.source: Appearance.iconSource(modelData.symbol)
                    icon.color: palette.buttonText
                    width: implicitWidth
                    leftPadding: 14
                    rightPadding: 14
                    topPadding: 5
                    bottomPadding: 5
                    // The focus ring, inside the button's edge, on its face.
                    FocusRing {
                        objectName: "focusRing"
                        target: tabButton
                        visible: tabButton.visualFocus
                        horizontalOutset: -3
                        topOutset: -3
                        radius: Theme.smallRadius
                    }
                }
            }
        }

        RowLayout {
            id: commands
            anchors.right: headerRow.right
            anchors.verticalCenter: headerRow.verticalCenter
            spacing: Theme.spacingXL
            SmallSpinner {
                objectName: "headerSpinner"
                visible: content.header.spinnerShown
            }
            // A disabled button gets no hover, so the help text hangs on a holder that
            // shows it whether or not Copy is enabled.
            Item {
                id: copyHelpArea
                objectName: "copyHelpArea"
                readonly property string helpText: copyButton.helpText
                implicitWidth: copyButton.implicitWidth
                implicitHeight: copyButton.implicitHeight
                HoverHandler {
                    id: copyHover
                    objectName: "copyHover"
                }
                ToolTip.visible: copyHover.hovered
                ToolTip.delay: Theme.toolTipDelay
                ToolTip.text: helpText
                PushButton {
                    id: copyButton
                    objectName: "copyButton"
                    anchors.fill: parent
                    text: content.controller.texts.copy
                    symbol: "doc.on.doc"
                    help: content.controller.texts.copyHelp
                    shortcut: "Ctrl+C"
                    showsToolTip: false
                    enabled: content.header.copyEnabled
                    onClicked: content.controller.copyVisibleTabContents()
                }
            }
            PushButton {
                objectName: "refreshButton"
                text: content.controller.texts.refresh
                symbol: "arrow.clockwise"
                help: content.controller.texts.refreshHelp
                shortcut: "Ctrl+R"
                enabled: content.header.refreshEnabled
                onClicked: content.controller.refresh()
            }
        }

        Rectangle {
            id: divider
            objectName: "headerDivider"
            anchors.top: headerRow.bottom
            anchors.topMargin: Theme.spacingXL
            width: parent.width
            height: 1
            color: Theme.separator
        }

        StackLayout {
            anchors.top: tabBar.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            currentIndex: content.controller.selectedTab

            // Each tab is built when it is first shown, and kept from then on; the
            // Summary's at once.
            TabPage {
                id: summaryLoader
                controller: content.controller
                active: true
                sourceComponent: SummaryView {
                    objectName: "summaryView"
                    controller: (parent as TabPage).controller
                }
            }
            TabPage {
                id: restartLoader
                controller: content.controller
                sourceComponent: RestartView {
                    objectName: "restartView"
                    controller: (parent as TabPage).controller
                }
            }
            TabPage {
                id: detailsLoader
                controller: content.controller
                sourceComponent: DetailsView {
                    objectName: "detailsView"
                    controller: (parent as TabPage).controller
                }
            }
            TabPage {
                id: historyLoader
                controller: content.controller
                sourceComponent: HistoryView {
                    objectName: "historyView"
                    controller: (parent as TabPage).controller
                }
            }
        }
    }

    // A tab chosen by its keys: shown, and the keyboard's focus on its button, so what
    // Space or Enter acts on is in view, and a reader says which tab it is.
    function showTab(index, reason) {
        controller.selectedTab = index
        tabBar.itemAt(index)?.forceActiveFocus(reason)
    }

    // The control the keyboard's focus comes to is scrolled into view in its tab, with a
    // focus ring's room around it.
    readonly property Item focusedItem: Window.activeFocusItem
    onFocusedItemChanged: keepInView(focusedItem)
    function keepInView(item) {
        const f = shownFlickable()
        if (!f || !item || item === f)
            return
        let inside = item.parent
        while (inside && inside !== f.contentItem)
            inside = inside.parent
        if (!inside)
            return
        const room = Theme.spacingM
        const top = item.mapToItem(f.contentItem, 0, 0).y - room
        const bottom = top + item.height + 2 * room
        if (top < f.contentY)
            f.contentY = Math.max(f.originY - f.topMargin, top)
        else if (bottom > f.contentY + f.height)
            f.contentY = Math.min(bottom - f.height, f.originY + f.contentHeight + f.bottomMargin - f.height)
    }

    // Qt maps Ctrl to Command where the keyboard has one.
    Shortcut {
        objectName: "refreshShortcut"
        sequence: "Ctrl+R"
        enabled: content.header.refreshEnabled
        onActivated: content.controller.refresh()
    }
    Shortcut {
        objectName: "openListingShortcut"
        sequence: "Ctrl+O"
        enabled: content.header.refreshEnabled
        onActivated: content.openSavedListing()
    }
    // Copy takes the tab unless the focused text has a selection of its own to copy.
    Shortcut {
        objectName: "copyShortcut"
        sequences: [StandardKeys.Copy]
        enabled: content.header.copyEnabled && !((content.Window.activeFocusItem?.selectedText ?? "").length > 0)
        onActivated: content.controller.copyVisibleTabContents()
    }
    // The page keys scroll the shown tab, whatever has the focus inside it.
    function shownFlickable() {
        const view = [summaryLoader, restartLoader, detailsLoader, historyLoader][controller.selectedTab].item
        return view ? view.flickable : null
    }
    function scrollShown(to) {
        const f = shownFlickable()
        if (!f)
            return
        const top = f.originY - f.topMargin
        const bottom = Math.max(top, f.originY + f.contentHeight + f.bottomMargin - f.height)
        f.contentY = Math.max(top, Math.min(to(f, top, bottom), bottom))
        if (f.returnToBounds)
            f.returnToBounds()
    }
    Shortcut {
        objectName: "pageDownShortcut"
        sequence: StandardKeys.MoveToNextPage
        onActivated: content.scrollShown((f) => f.contentY + f.height * 0.9)
    }
    Shortcut {
        objectName: "pageUpShortcut"
        sequence: StandardKeys.MoveToPreviousPage
        onActivated: content.scrollShown((f) => f.contentY - f.height * 0.9)
    }
    Shortcut {
        objectName: "homeShortcut"
        sequences: ["Home", StandardKeys.MoveToStartOfDocument]
        onActivated: {
            const f = content.shownFlickable()
            if (f && f.positionViewAtBeginning) f.positionViewAtBeginning()
            else content.scrollShown((f, top) => top)
        }
    }
    Shortcut {
        objectName: "endShortcut"
        sequences: ["End", StandardKeys.MoveToEndOfDocument]
        onActivated: {
            const f = content.shownFlickable()
            // A list builds its last rows first, then its true end is known.
            if (f && f.positionViewAtEnd) f.positionViewAtEnd()
            scrollToEnd.start()
        }
    }
    Timer {
        id: scrollToEnd
        interval: 0
        onTriggered: content.scrollShown((f, top, bottom) => bottom)
    }

    // The tabs by number, and in turn either way.
    Shortcut {
        objectName: "nextTabShortcut"
        sequences: ["Ctrl+Tab", "Ctrl+PgDown"]
        onActivated: content.showTab((content.controller.selectedTab + 1) % content.controller.tabs.length,
                                     Qt.ShortcutFocusReason)
    }
    Shortcut {
        objectName: "previousTabShortcut"
        sequences: ["Ctrl+Shift+Tab", "Ctrl+Backtab", "Ctrl+PgUp"]
        onActivated: content.showTab((content.controller.selectedTab + content.controller.tabs.length - 1)
                                     % content.controller.tabs.length, Qt.ShortcutFocusReason)
    }
    Shortcut {
        objectName: "tabShortcut1"
        sequence: "Ctrl+1"
        onActivated: content.showTab(0, Qt.ShortcutFocusReason)
    }
    Shortcut {
        objectName: "tabShortcut2"
        sequence: "Ctrl+2"
        onActivated: content.showTab(1, Qt.ShortcutFocusReason)
    }
    Shortcut {
        objectName: "tabShortcut3"
        sequence: "Ctrl+3"
        onActivated: content.showTab(2, Qt.ShortcutFocusReason)
    }
    Shortcut {
        objectName: "tabShortcut4"
        sequence: "Ctrl+4"
        onActivated: content.showTab(3, Qt.ShortcutFocusReason)
    }
    Shortcut {
        objectName: "analyzeShortcut"
        sequence: "Ctrl+Shift+A"
        enabled: content.controller.analyzeShortcutEnabled
        onActivated: content.controller.analyze()
    }

    FileDialog {
        id: openListingDialog
        objectName: "openListingDialog"
        title: content.controller.texts.openSavedListingTitle
        fileMode: FileDialog.OpenFile
        nameFilters: [content.controller.texts.listingFilesFilter, content.controller.texts.allFilesFilter]
        onAccepted: content.controller.openSavedListing(selectedFile)
    }
    // The window's own chooser, made when first wanted: its folder is read only then.
    property OpenListingDialog ownListingDialog: null
    Component {
        id: ownListingChooser
        OpenListingDialog {
            objectName: "ownListingDialog"
        }
    }

    // What a screen reader says wherever the focus is: the controller's news. A
    // notification, hidden, given the news and shown again, is what Orca 43 says as it
    // shows (an alert, or an announcement, it leaves unsaid). Orca asks for the name once
    // it comes to the news, so news that follows at once goes to the next of three.
    Item {
        id: announcer0
        objectName: "announcer"
        visible: false
        Accessible.role: Accessible.Notification
        Accessible.name: ""
    }
    Item {
        id: announcer1
        visible: false
        Accessible.role: Accessible.Notification
        Accessible.name: ""
    }
    Item {
        id: announcer2
        visible: false
        Accessible.role: Accessible.Notification
        Accessible.name: ""
    }
    property int nextAnnouncer: 0
    Connections {
        target: content.controller
        function onAnnounced(text: string) {
            const announcer = [announcer0, announcer1, announcer2][content.nextAnnouncer]
            content.nextAnnouncer = (content.nextAnnouncer + 1) % 3
            announcer.visible = false
            announcer.Accessible.name = text
            announcer.visible = true
        }
    }

    // A saved listing dropped anywhere on the window opens like one chosen in the dialog.
    DropArea {
        objectName: "listingDropArea"
        anchors.fill: parent
        enabled: content.header.refreshEnabled
        onEntered: (drag) => {
            drag.accepted = drag.hasUrls && content.controller.canOpen(drag.urls[0])
        }
        onDropped: (drop) => {
            if (!drop.hasUrls || !content.controller.canOpen(drop.urls[0]))
                return
            drop.acceptProposedAction()
            content.controller.openSavedListing(drop.urls[0])
        }
    }

    Component.onCompleted: {
        controller.start()
        // The keyboard starts on the tabs, at the top of the window.
        tabBar.itemAt(tabBar.currentIndex)?.forceActiveFocus()
    }
}
