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

    // "Open Saved Listing…": the menu's command and Ctrl+O (Qt maps Ctrl to Command where there is one).
    function openSavedListing() {
        if (content.header.refreshEnabled)
            openListingDialog.open()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            id: headerRow
            objectName: "headerRow"
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spacingXXL
            Layout.rightMargin: Theme.spacingXXL
            Layout.topMargin: Theme.spacingXL
            Layout.bottomMargin: Theme.spacingXL
            spacing: Theme.spacingXL

            ColumnLayout {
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
            Item { Layout.fillWidth: true }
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
            objectName: "headerDivider"
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.separator
        }

        TabBar {
            id: tabBar
            objectName: "tabBar"
            Layout.topMargin: Theme.spacingM
            Layout.alignment: Qt.AlignHCenter
            currentIndex: content.controller.selectedTab
            onCurrentIndexChanged: content.controller.selectedTab = currentIndex
            Repeater {
                model: content.controller.tabs
                delegate: TabButton {
                    required property tabValue modelData
                    required property int index
                    objectName: "tab" + modelData.title
                    text: modelData.title
                    Accessible.name: text
                    Accessible.role: Accessible.PageTab
                    Accessible.selected: checked
                    Accessible.onPressAction: TabBar.tabBar.currentIndex = index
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
                }
            }
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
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
        onActivated: content.controller.selectedTab = (content.controller.selectedTab + 1) % content.controller.tabs.length
    }
    Shortcut {
        objectName: "previousTabShortcut"
        sequences: ["Ctrl+Shift+Tab", "Ctrl+Backtab", "Ctrl+PgUp"]
        onActivated: content.controller.selectedTab = (content.controller.selectedTab + content.controller.tabs.length - 1)
                                                      % content.controller.tabs.length
    }
    Shortcut {
        objectName: "tabShortcut1"
        sequence: "Ctrl+1"
        onActivated: content.controller.selectedTab = 0
    }
    Shortcut {
        objectName: "tabShortcut2"
        sequence: "Ctrl+2"
        onActivated: content.controller.selectedTab = 1
    }
    Shortcut {
        objectName: "tabShortcut3"
        sequence: "Ctrl+3"
        onActivated: content.controller.selectedTab = 2
    }
    Shortcut {
        objectName: "tabShortcut4"
        sequence: "Ctrl+4"
        onActivated: content.controller.selectedTab = 3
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
