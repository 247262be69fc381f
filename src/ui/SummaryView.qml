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
    // The section boxes' content starts this far in from the list's edges.
    readonly property int boxInset: Theme.pageMargin + Theme.boxPadding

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
                    x: Theme.pageMargin
                    y: 0
                    width: list.width - 2 * Theme.pageMargin
                    topPadding: Theme.pageMargin
                    spacing: Theme.blockSpacing

                    // Error box: as wide as the message needs, at most the column.
                    Item {
                        objectName: "errorBox"
                        visible: view.screen.hasErrorMessage
                        width: Math.min(errorText.implicitWidth + 2 * Theme.spacingL, topColumn.width)
                        height: errorText.implicitHeight + 2 * Theme.spacingL
                        Rectangle {
                            anchors.fill: parent
                            color: Theme.withOpacity(Theme.orange, 0.08)
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: Theme.controlRadius
                            color: "transparent"
                            border.width: 1
                            border.color: Theme.withOpacity(Theme.orange, 0.4)
                        }
                        SelectableText {
                            id: errorText
                            objectName: "errorText"
                            x: Theme.spacingL
                            y: Theme.spacingL
                            width: parent.width - 2 * Theme.spacingL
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
                        bottomPadding: Theme.spacingXXS
                    }

                }
            }

            // The box's top: a block's spacing below what comes before, rounded top
            // corners, the header and, when open, the explanation.
            Component {
                id: sectionComponent
                Item {
                    id: sectionBox
                    readonly property bool open: entry.section.open === true
                    implicitHeight: Theme.blockSpacing + boxTop.height
                    Item {
                        id: boxTop
                        x: Theme.pageMargin
                        y: Theme.blockSpacing
                        width: list.width - 2 * Theme.pageMargin
                        height: Theme.boxPadding + column.implicitHeight
                        clip: true
                        // Taller than the piece by its radius, so only the top corners round.
                        Rectangle {
                            width: parent.width
                            height: parent.height + Theme.boxRadius
                            radius: Theme.boxRadius
                            color: Theme.boxFill
                        }
                        ColumnLayout {
                            id: column
                            x: Theme.boxPadding
                            y: Theme.boxPadding
                            width: boxTop.width - 2 * Theme.boxPadding
                            spacing: 0

                            SectionHeader {
                                objectName: "sectionHeader"
                                Layout.fillWidth: true
                                open: sectionBox.open
                                title: entry.section.title ?? ""
                                countText: entry.section.countText ?? ""
                                countColor: entry.section.countColor ?? "secondary"
                                symbol: entry.section.symbol ?? ""
                                symbolColor: entry.section.symbolColor ?? "primary"
                                expandedText: view.controller.texts.expanded
                                collapsedText: view.controller.texts.collapsed
                                onToggled: list.model.setOpen(entry.key, !sectionBox.open)
                                onFocusEntered: list.positionViewAtIndex(entry.index, ListView.Contain)
                            }

                            Column {
                                objectName: "sectionBody"
                                visible: sectionBox.open
                                Layout.fillWidth: true
                                topPadding: Theme.spacingS
                                spacing: Theme.spacingM

                                Label {
                                    text: entry.section.explanation ?? ""
                                    textFormat: Text.PlainText
                                    font.pixelSize: Theme.callout
                                    color: Theme.secondary
                                    wrapMode: Text.Wrap
                                    width: parent.width
                                    bottomPadding: Theme.spacingXS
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

            // One row inside its box, a step below what comes before it.
            Component {
                id: rowComponent
                Item {
                    implicitHeight: Theme.spacingM + blocker.height
                    Rectangle {
                        x: Theme.pageMargin
                        width: list.width - 2 * Theme.pageMargin
                        height: parent.height
                        color: Theme.boxFill
                    }
                    BlockerRow {
                        id: blocker
                        x: view.boxInset
                        y: Theme.spacingM
                        width: list.width - 2 * view.boxInset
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
                    implicitHeight: Theme.boxPadding
                    Item {
                        x: Theme.pageMargin
                        width: list.width - 2 * Theme.pageMargin
                        height: Theme.boxPadding
                        clip: true
                        // Raised by its radius, so only the bottom corners round.
                        Rectangle {
                            y: -Theme.boxRadius
                            width: parent.width
                            height: Theme.boxPadding + Theme.boxRadius
                            radius: Theme.boxRadius
                            color: Theme.boxFill
                        }
                    }
                }
            }

            Component {
                id: bottomComponent
                Column {
                    id: bottomColumn
                    x: Theme.pageMargin
                    width: list.width - 2 * Theme.pageMargin
                    topPadding: view.screen.showsSnapshot ? Theme.blockSpacing : 0
                    bottomPadding: Theme.pageMargin
                    spacing: Theme.blockSpacing

                    // What the readings can't see, where the platform has blind spots to name.
                    InfoBox {
                        objectName: "summaryCaveat"
                        visible: view.screen.showsSnapshot && view.controller.texts.summaryCaveatShown
                        width: bottomColumn.width
                        title: view.controller.texts.summaryCaveatTitle
                        text: view.controller.texts.summaryCaveatText
                    }

                    // Where to look next
                    Rectangle {
                        objectName: "whereToLookNext"
                        visible: view.screen.showsSnapshot
                        width: bottomColumn.width
                        implicitHeight: lookNext.implicitHeight + 2 * Theme.boxPadding
                        radius: Theme.boxRadius
                        color: Theme.withOpacity(Theme.accent, Theme.boxTint)

                        ColumnLayout {
                            id: lookNext
                            x: Theme.boxPadding
                            y: Theme.boxPadding
                            width: parent.width - 2 * Theme.boxPadding
                            spacing: Theme.spacingL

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
                                spacing: Theme.spacingS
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
                            PushButton {
                                objectName: "openSystemMonitor"
                                visible: view.controller.systemMonitorAvailable
                                text: view.controller.texts.openSystemMonitor
                                symbol: "chart.line.uptrend.xyaxis"
                                Layout.topMargin: Theme.spacingXS
                                onClicked: view.controller.openSystemMonitor()
                            }
                            Label {
                                text: view.controller.texts.systemMonitorTip
                                textFormat: Text.PlainText
                                font.pixelSize: Theme.caption
                                color: Theme.secondary
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                                Layout.topMargin: Theme.spacingXS
                            }
                        }
                    }
                }
            }
        }
    }
}
