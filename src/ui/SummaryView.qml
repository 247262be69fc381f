import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lullwick

// The Summary tab: error box, intro, headline, order checkbox, one section per kind of
// sleep, the other assertions and where to look next. One list, so only the part in
// view is built: each section's box is its header, one entry per row of an open
// section and its end, drawn so the pieces read as one rounded box.
ScrollView {
    id: view
    required property ContentController controller
    // What the page keys scroll.
    readonly property Flickable flickable: list
    readonly property var screen: controller.summary
    readonly property color boxColor: Theme.withOpacity(Theme.secondary, 0.06)

    clip: true
    contentWidth: availableWidth
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
    ScrollBar.vertical.policy: ScrollBar.AlwaysOn

    ListView {
        id: list
        objectName: "summaryList"
        model: view.controller.summaryList
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        // A screen reader is handed only the rows that are built, in the order they were
        // built. While one reads, a listing of the usual size (a few dozen rows) has all its
        // rows built, kept in the order shown, so the reader has the rows out of view too.
        // A listing of thousands, or a window no reader reads, builds only the rows in view
        // and the view's own default of 320 pixels around them (50 entries start in 0.12 s
        // so, against 0.30 s all built).
        readonly property int wholeUpTo: 300
        cacheBuffer: ReadingOrder.readerActive && count <= wholeUpTo ? 1000000 : 320
        // Rows come in order only as they are built or reused; a reader turned on finds
        // what was built before in the order it was built.
        function putInOrder() {
            if (ReadingOrder.readerActive) ReadingOrder.byPosition(contentItem)
        }
        Connections {
            target: ReadingOrder
            function onReaderActiveChanged() { Qt.callLater(list.putInOrder) }
        }

        delegate: Loader {
            id: entry
            required property string kind
            required property string key
            required property var section
            required property var row
            required property int index
            // Open sections, and the other assertions only when there are any.
            readonly property bool shown: kind !== "section" || entry.section.shown === true
            // An entry kept for reuse shows nothing until it is handed out again.
            property bool pooled: false
            ListView.onPooled: pooled = true
            ListView.onReused: {
                pooled = false
                Qt.callLater(list.putInOrder)
            }
            Component.onCompleted: Qt.callLater(list.putInOrder)
            objectName: pooled ? "" : kind === "section" ? "section-" + key : kind === "row" ? "row-" + key : ""
            visible: shown && !pooled
            height: shown && item ? item.implicitHeight : 0
            sourceComponent: kind === "row" ? rowComponent
                           : kind === "section" ? sectionComponent
                           : kind === "end" ? endComponent
                           : kind === "top" ? topComponent : bottomComponent

            Component {
                id: topComponent
                Column {
                    id: topColumn
                    x: 20
                    y: 0
                    width: list.width - 40
                    topPadding: 20
                    spacing: 18

                    // Error box: as wide as the message needs, at most the column.
                    Item {
                        objectName: "errorBox"
                        visible: view.screen.hasErrorMessage
                        width: Math.min(errorText.implicitWidth + 20, topColumn.width)
                        height: errorText.implicitHeight + 20
                        Rectangle {
                            anchors.fill: parent
                            color: Theme.withOpacity(Theme.orange, 0.08)
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: 6
                            color: "transparent"
                            border.width: 1
                            border.color: Theme.withOpacity(Theme.orange, 0.4)
                        }
                        SelectableText {
                            id: errorText
                            objectName: "errorText"
                            x: 10
                            y: 10
                            width: parent.width - 20
                            text: view.screen.errorMessage ?? ""
                            color: Theme.orange
                            font.pixelSize: Theme.callout
                        }
                    }

                    Label {
                        objectName: "readingText"
                        visible: view.screen.showsReading
                        text: view.controller.texts.reading
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.body
                        color: Theme.secondary
                    }

                    Label {
                        objectName: "intro"
                        visible: view.screen.showsSnapshot
                        text: view.controller.texts.summaryIntro
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.callout
                        color: Theme.secondary
                        wrapMode: Text.Wrap
                        width: topColumn.width
                    }

                    SymbolLabel {
                        objectName: "headline"
                        visible: view.screen.showsSnapshot
                        symbol: view.screen.headline.symbol
                        colorName: view.screen.headline.color
                        text: view.screen.headline.text
                        pixelSize: Theme.title3
                        weight: Font.Medium
                        wrap: true
                        width: topColumn.width
                    }

                    CheckBox {
                        objectName: "orderToggle"
                        visible: view.screen.showsSnapshot
                        text: view.controller.texts.orderToggle
                        font.pixelSize: Theme.callout
                        checked: view.controller.showNonBlockedFirst
                        onToggled: view.controller.showNonBlockedFirst = checked
                        padding: 0
                        bottomPadding: 2
                    }

                }
            }

            // The box's top: 18 below what comes before, rounded top corners, the
            // header and, when open, the explanation.
            Component {
                id: sectionComponent
                Item {
                    readonly property bool open: entry.section.open === true
                    implicitHeight: 18 + boxTop.height
                    Item {
                        id: boxTop
                        x: 20
                        y: 18
                        width: list.width - 40
                        height: 14 + column.implicitHeight
                        clip: true
                        Rectangle {
                            width: parent.width
                            height: parent.height + 10
                            radius: 10
                            color: view.boxColor
                        }
                        ColumnLayout {
                            id: column
                            x: 14
                            y: 14
                            width: boxTop.width - 28
                            spacing: 0

                            RowLayout {
                                id: sectionHeader
                                objectName: "sectionHeader"
                                Layout.fillWidth: true
                                spacing: 8

                                // A button for the keyboard and the screen reader: Space or
                                // Enter opens and closes it, and it says its count and state.
                                function toggle() { list.model.setOpen(entry.key, !open) }
                                activeFocusOnTab: true
                                Keys.onSpacePressed: toggle()
                                Keys.onReturnPressed: toggle()
                                Keys.onEnterPressed: toggle()
                                onActiveFocusChanged: if (activeFocus) list.positionViewAtIndex(entry.index, ListView.Contain)
                                Accessible.role: Accessible.Button
                                Accessible.name: [entry.section.title ?? "", entry.section.countText ?? "",
                                                  open ? view.controller.texts.expanded : view.controller.texts.collapsed]
                                                 .filter(part => part.length > 0).join(", ")
                                Accessible.focusable: true
                                Accessible.onPressAction: toggle()
                                Accessible.onToggleAction: toggle()

                                Rectangle {
                                    // The focus ring, drawn around the whole header.
                                    parent: sectionHeader
                                    visible: sectionHeader.activeFocus
                                    x: -6
                                    y: -4
                                    width: sectionHeader.width + 12
                                    height: sectionHeader.height + 8
                                    radius: 6
                                    color: "transparent"
                                    border.width: 2
                                    border.color: Theme.focusRing
                                    Layout.preferredWidth: 0
                                    Layout.preferredHeight: 0
                                }

                                Symbol {
                                    symbol: open ? "chevron.down" : "chevron.right"
                                    colorName: "secondary"
                                    size: 12
                                }
                                Symbol {
                                    symbol: entry.section.symbol ?? ""
                                    colorName: entry.section.symbolColor ?? "primary"
                                    size: 16
                                }
                                Label {
                                    text: entry.section.title ?? ""
                                    textFormat: Text.PlainText
                                    font.pixelSize: Theme.title3
                                    font.weight: Font.DemiBold
                                    color: Theme.primary
                                }
                                Label {
                                    objectName: "countLabel"
                                    visible: text.length > 0
                                    text: entry.section.countText ?? ""
                                    textFormat: Text.PlainText
                                    font.pixelSize: Theme.caption
                                    color: Theme.named(entry.section.countColor ?? "secondary")
                                }
                                Item { Layout.fillWidth: true }

                                TapHandler { onTapped: sectionHeader.toggle() }
                                HoverHandler { cursorShape: Qt.PointingHandCursor }
                            }

                            Column {
                                objectName: "sectionBody"
                                visible: open
                                Layout.fillWidth: true
                                topPadding: 6
                                spacing: 8

                                Label {
                                    text: entry.section.explanation ?? ""
                                    textFormat: Text.PlainText
                                    font.pixelSize: Theme.callout
                                    color: Theme.secondary
                                    wrapMode: Text.Wrap
                                    width: parent.width
                                    bottomPadding: 4
                                }
                                SymbolLabel {
                                    objectName: "notBlocked"
                                    visible: entry.section.blocked === false
                                    symbol: "checkmark.circle.fill"
                                    colorName: "green"
                                    text: view.controller.texts.notBlocked
                                    pixelSize: Theme.callout
                                }
                            }
                        }
                    }
                }
            }

            // One row inside its box, 8 below what comes before it.
            Component {
                id: rowComponent
                Item {
                    implicitHeight: 8 + blocker.height
                    Rectangle {
                        x: 20
                        width: list.width - 40
                        height: parent.height
                        color: view.boxColor
                    }
                    BlockerRow {
                        id: blocker
                        x: 34
                        y: 8
                        width: list.width - 68
                        row: entry.row
                        controller: view.controller
                        onFocusEntered: list.positionViewAtIndex(entry.index, ListView.Contain)
                    }
                }
            }

            // The box's end: its bottom padding with the rounded bottom corners.
            Component {
                id: endComponent
                Item {
                    implicitHeight: 14
                    Item {
                        x: 20
                        width: list.width - 40
                        height: 14
                        clip: true
                        Rectangle {
                            y: -10
                            width: parent.width
                            height: 24
                            radius: 10
                            color: view.boxColor
                        }
                    }
                }
            }

            Component {
                id: bottomComponent
                Column {
                    id: bottomColumn
                    x: 20
                    width: list.width - 40
                    topPadding: view.screen.showsSnapshot ? 18 : 0
                    bottomPadding: 20
                    spacing: 18

                    // What the readings can't see, where the platform has blind spots to name.
                    Rectangle {
                        objectName: "summaryCaveat"
                        visible: view.screen.showsSnapshot && view.controller.texts.summaryCaveatTitle !== ""
                        width: bottomColumn.width
                        implicitHeight: caveatColumn.implicitHeight + 28
                        radius: 10
                        color: Theme.withOpacity(Theme.secondary, 0.06)

                        ColumnLayout {
                            id: caveatColumn
                            x: 14
                            y: 14
                            width: parent.width - 28
                            spacing: 6
                            SymbolLabel {
                                symbol: "info.circle"
                                text: view.controller.texts.summaryCaveatTitle
                                pixelSize: Theme.callout
                                weight: Font.DemiBold
                            }
                            Label {
                                text: view.controller.texts.summaryCaveatText
                                textFormat: Text.PlainText
                                font.pixelSize: Theme.caption
                                color: Theme.secondary
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                            }
                        }
                    }

                    // Where to look next
                    Rectangle {
                        objectName: "whereToLookNext"
                        visible: view.screen.showsSnapshot
                        width: bottomColumn.width
                        implicitHeight: lookNext.implicitHeight + 28
                        radius: 10
                        color: Theme.withOpacity(Theme.accent, 0.06)

                        ColumnLayout {
                            id: lookNext
                            x: 14
                            y: 14
                            width: parent.width - 28
                            spacing: 10

                            Label {
                                text: view.controller.texts.whereToLookNext
                                textFormat: Text.PlainText
                                font.pixelSize: Theme.title3
                                font.weight: Font.DemiBold
                                color: Theme.primary
                            }
                            Label {
                                text: view.controller.texts.whereToLookNextText
                                textFormat: Text.PlainText
                                font.pixelSize: Theme.callout
                                color: Theme.secondary
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                            }
                            ColumnLayout {
                                spacing: 6
                                Repeater {
                                    model: view.controller.settingsLinks
                                    delegate: LinkButton {
                                        required property var modelData
                                        required property int index
                                        objectName: "settingsLink" + index
                                        symbol: "gearshape"
                                        text: modelData.label
                                        onClicked: view.controller.openSettingsLink(index)
                                    }
                                }
                            }
                            Label {
                                objectName: "linkMessage"
                                visible: text.length > 0
                                text: view.controller.linkMessage
                                textFormat: Text.PlainText
                                font.pixelSize: Theme.callout
                                color: Theme.secondary
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                                Accessible.role: Accessible.AlertMessage
                                Accessible.name: text
                            }
                            Button {
                                // Enter presses it too, as Space does.
                                Keys.onReturnPressed: clicked()
                                Keys.onEnterPressed: clicked()
                                objectName: "openSystemMonitor"
                                visible: view.controller.systemMonitorAvailable
                                text: view.controller.texts.openSystemMonitor
                                icon.source: Appearance.iconSource("chart.line.uptrend.xyaxis")
                                icon.color: palette.buttonText
                                Layout.topMargin: 4
                                onClicked: view.controller.openSystemMonitor()
                            }
                            Label {
                                text: view.controller.texts.systemMonitorTip
                                textFormat: Text.PlainText
                                font.pixelSize: Theme.caption
                                color: Theme.secondary
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                                Layout.topMargin: 4
                            }
                        }
                    }
                }
            }
        }
    }
}
