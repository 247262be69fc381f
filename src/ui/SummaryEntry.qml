import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lullwick

// One entry of the Summary list and the piece its kind shows: the top part (error box,
// intro, headline, order checkbox), a section box's top, one of its rows or its end, or
// the bottom part (caveat, where to look next). A section's pieces are drawn so they
// read as one rounded box. A piece is made inside this Loader, its parent from the
// start, and reads the entry from there.
Loader {
    id: entry
    required property string kind
    required property string key
    // A default value where the entry is no section, or no row.
    required property summarySectionValue section
    required property blockerRowValue row
    required property int index
    readonly property SummaryList list: ListView.view as SummaryList
    // Open sections, and the other assertions only when there are any.
    readonly property bool shown: kind !== "section" || section.shown
    // An entry kept for reuse shows nothing until it is handed out again.
    property bool pooled: false
    ListView.onPooled: pooled = true
    ListView.onReused: {
        pooled = false
        list.putInOrderLater()
    }
    Component.onCompleted: list.putInOrderLater()
    objectName: pooled ? "" : kind === "section" ? "section-" + key : kind === "row" ? "row-" + key : ""
    visible: shown && !pooled
    height: shown && item ? (item as Item).implicitHeight : 0
    sourceComponent: kind === "row" ? rowComponent
                   : kind === "section" ? sectionComponent
                   : kind === "end" ? endComponent
                   : kind === "top" ? topComponent : bottomComponent

    Component {
        id: topComponent
        Column {
            id: topColumn
            readonly property SummaryList list: (parent as SummaryEntry).list
            readonly property summaryValue screen: list.screen
            readonly property ContentController controller: list.controller
            x: Theme.pageMargin
            y: 0
            width: list.width - 2 * Theme.pageMargin
            topPadding: Theme.pageMargin
            spacing: Theme.blockSpacing

            // Error box: as wide as the message needs, at most the column.
            Item {
                objectName: "errorBox"
                visible: topColumn.screen.hasErrorMessage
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
                    text: topColumn.screen.errorMessage
                    color: Theme.orange
                    font.pixelSize: Theme.callout
                }
            }

            Label {
                objectName: "readingText"
                visible: topColumn.screen.showsReading
                text: topColumn.controller.texts.reading
                textFormat: Text.PlainText
                font.pixelSize: Theme.body
                color: Theme.secondary
            }

            Label {
                objectName: "intro"
                visible: topColumn.screen.showsSnapshot
                text: topColumn.controller.texts.summaryIntro
                textFormat: Text.PlainText
                font.pixelSize: Theme.callout
                color: Theme.secondary
                wrapMode: Text.Wrap
                width: topColumn.width
            }

            SymbolLabel {
                objectName: "headline"
                visible: topColumn.screen.showsSnapshot
                symbol: topColumn.screen.headline.symbol
                colorName: topColumn.screen.headline.color
                text: topColumn.screen.headline.text
                pixelSize: Theme.title3
                weight: Font.Medium
                wrap: true
                width: topColumn.width
            }

            CheckBox {
                id: orderToggle
                objectName: "orderToggle"
                visible: topColumn.screen.showsSnapshot
                text: topColumn.controller.texts.orderToggle
                font.pixelSize: Theme.callout
                checked: topColumn.controller.showNonBlockedFirst
                onToggled: topColumn.controller.showNonBlockedFirst = checked
                padding: 0
                bottomPadding: Theme.spacingXXS
                FocusRing {
                    // The focus ring, around the box and its text.
                    objectName: "focusRing"
                    target: orderToggle
                    visible: orderToggle.visualFocus
                    horizontalOutset: Theme.spacingXS
                    topOutset: Theme.spacingXXS
                    bottomOutset: 0
                    radius: Theme.smallRadius
                }
            }

        }
    }

    // The box's top: a block's spacing below what comes before, rounded top
    // corners, the header and, when open, the explanation.
    Component {
        id: sectionComponent
        Item {
            id: sectionBox
            readonly property SummaryEntry entry: parent as SummaryEntry
            readonly property summarySectionValue section: entry.section
            readonly property bool open: section.open
            implicitHeight: Theme.blockSpacing + boxTop.height
            Item {
                id: boxTop
                x: Theme.pageMargin
                y: Theme.blockSpacing
                width: sectionBox.entry.list.width - 2 * Theme.pageMargin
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
                        expanded: sectionBox.open
                        title: sectionBox.section.title
                        countText: sectionBox.section.countText
                        Accessible.name: sectionBox.section.spokenName
                        countColor: sectionBox.section.countColor
                        symbol: sectionBox.section.symbol
                        symbolColor: sectionBox.section.symbolColor
                        onToggleRequested: sectionBox.entry.list.controller.summaryList.setOpen(sectionBox.entry.key,
                                                                                                !sectionBox.open)
                        onFocusEntered: sectionBox.entry.list.positionViewAtIndex(sectionBox.entry.index,
                                                                                  ListView.Contain)
                    }

                    Column {
                        objectName: "sectionBody"
                        visible: sectionBox.open
                        Layout.fillWidth: true
                        topPadding: Theme.spacingS
                        spacing: Theme.spacingM

                        Label {
                            text: sectionBox.section.explanation
                            textFormat: Text.PlainText
                            font.pixelSize: Theme.callout
                            color: Theme.secondary
                            wrapMode: Text.Wrap
                            width: parent.width
                            bottomPadding: Theme.spacingXS
                        }
                        SymbolLabel {
                            objectName: "notBlocked"
                            visible: !sectionBox.section.blocked
                            symbol: "checkmark.circle.fill"
                            colorName: "green"
                            text: sectionBox.entry.list.controller.texts.notBlocked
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
            id: rowPiece
            readonly property SummaryEntry entry: parent as SummaryEntry
            implicitHeight: Theme.spacingM + blocker.height
            Rectangle {
                x: Theme.pageMargin
                width: rowPiece.entry.list.width - 2 * Theme.pageMargin
                height: parent.height
                color: Theme.boxFill
            }
            BlockerRow {
                id: blocker
                x: rowPiece.entry.list.boxInset
                y: Theme.spacingM
                width: rowPiece.entry.list.width - 2 * rowPiece.entry.list.boxInset
                row: rowPiece.entry.row
                group: rowPiece.entry.key
                controller: rowPiece.entry.list.controller
                onFocusEntered: rowPiece.entry.list.positionViewAtIndex(rowPiece.entry.index, ListView.Contain)
            }
        }
    }

    // The box's end: its bottom padding with the rounded bottom corners.
    Component {
        id: endComponent
        Item {
            id: endPiece
            readonly property SummaryEntry entry: parent as SummaryEntry
            implicitHeight: Theme.boxPadding
            Item {
                x: Theme.pageMargin
                width: endPiece.entry.list.width - 2 * Theme.pageMargin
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
            readonly property SummaryList list: (parent as SummaryEntry).list
            readonly property ContentController controller: list.controller
            x: Theme.pageMargin
            width: list.width - 2 * Theme.pageMargin
            topPadding: list.screen.showsSnapshot ? Theme.blockSpacing : 0
            bottomPadding: Theme.pageMargin
            spacing: Theme.blockSpacing

            // What the readings can't see, where the platform has blind spots to name.
            InfoBox {
                objectName: "summaryCaveat"
                visible: bottomColumn.list.screen.showsSnapshot && bottomColumn.controller.texts.summaryCaveatShown
                width: bottomColumn.width
                title: bottomColumn.controller.texts.summaryCaveatTitle
                text: bottomColumn.controller.texts.summaryCaveatText
            }

            HistoryOffer {
                history: bottomColumn.controller.historyKeeping
                width: bottomColumn.width
            }

            // Where to look next
            Rectangle {
                objectName: "whereToLookNext"
                visible: bottomColumn.list.screen.showsSnapshot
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
                        text: bottomColumn.controller.texts.whereToLookNext
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.title3
                        font.weight: Font.DemiBold
                        color: Theme.primary
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Label {
                        text: bottomColumn.controller.texts.whereToLookNextText
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.callout
                        color: Theme.secondary
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    SettingsLinks {
                        controller: bottomColumn.controller
                    }
                    Label {
                        objectName: "linkMessage"
                        visible: text.length > 0
                        text: bottomColumn.controller.linkMessage
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.callout
                        color: Theme.secondary
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    PushButton {
                        objectName: "openSystemMonitor"
                        visible: bottomColumn.controller.systemMonitorAvailable
                        text: bottomColumn.controller.texts.openSystemMonitor
                        symbol: "chart.line.uptrend.xyaxis"
                        Layout.topMargin: Theme.spacingXS
                        onClicked: bottomColumn.controller.openSystemMonitor()
                    }
                    Label {
                        text: bottomColumn.controller.texts.systemMonitorTip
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
