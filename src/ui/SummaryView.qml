import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lullwick

// The Summary tab: error box, intro, headline, order checkbox, one section per kind of
// sleep, the other assertions and where to look next.
ScrollView {
    id: view
    required property ContentController controller
    readonly property var screen: controller.summary

    // Which sections are open, by kind key or "others"; kept here so a new snapshot
    // leaves them alone. A section not yet toggled is open.
    property var expanded: ({})

    function isExpanded(key) {
        return view.expanded[key] !== false
    }
    function setExpanded(key, open) {
        const next = Object.assign({}, view.expanded)
        next[key] = open
        view.expanded = next
    }

    clip: true
    contentWidth: availableWidth
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
    ScrollBar.vertical.policy: ScrollBar.AlwaysOn

    Item {
        implicitWidth: view.availableWidth
        implicitHeight: column.implicitHeight + 40

        // A positioner, not a layout: the sections come and go with every snapshot.
        Column {
            id: column
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 18

            // Error box: as wide as the message needs, at most the column.
            Item {
                objectName: "errorBox"
                visible: view.screen.errorMessage !== undefined
                width: Math.min(errorText.implicitWidth + 20, column.width)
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
                text: view.controller.texts.readingPmset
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
                width: column.width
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
                width: column.width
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

            Repeater {
                model: view.screen.showsSnapshot ? view.screen.sections : []
                delegate: SectionBox {
                    id: section
                    required property var modelData
                    objectName: "section-" + modelData.key
                    width: column.width
                    open: view.isExpanded(modelData.key)
                    onToggled: view.setExpanded(modelData.key, !open)
                    symbol: modelData.icon.symbol
                    symbolColor: modelData.icon.color
                    title: modelData.title
                    countText: modelData.countText
                    countColor: "orange"

                    Label {
                        text: section.modelData.explanation
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.callout
                        color: Theme.secondary
                        wrapMode: Text.Wrap
                        width: parent.width
                        bottomPadding: 4
                    }
                    SymbolLabel {
                        objectName: "notBlocked"
                        visible: !section.modelData.blocked
                        symbol: "checkmark.circle.fill"
                        colorName: "green"
                        text: view.controller.texts.notBlocked
                        pixelSize: Theme.callout
                    }
                    Repeater {
                        model: section.modelData.rows
                        delegate: BlockerRow {
                            controller: view.controller
                            width: parent.width
                        }
                    }
                }
            }

            SectionBox {
                id: others
                objectName: "section-others"
                width: column.width
                visible: view.screen.showsSnapshot && view.screen.showsOthers
                open: view.isExpanded("others")
                onToggled: view.setExpanded("others", !open)
                symbol: "info.circle.fill"
                symbolColor: "secondary"
                title: view.screen.others?.title ?? ""
                countText: view.screen.others?.countText ?? ""
                countColor: "secondary"

                Label {
                    text: view.screen.others?.explanation ?? ""
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.callout
                    color: Theme.secondary
                    wrapMode: Text.Wrap
                    width: parent.width
                    bottomPadding: 4
                }
                Repeater {
                    model: view.screen.others?.rows ?? []
                    delegate: BlockerRow {
                        controller: view.controller
                        width: parent.width
                    }
                }
            }

            // What the readings can't see, where the platform has blind spots to name.
            Rectangle {
                objectName: "summaryCaveat"
                visible: view.screen.showsSnapshot && view.controller.texts.summaryCaveatTitle !== ""
                width: column.width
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
                width: column.width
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
                    Button {
                        objectName: "openActivityMonitor"
                        text: view.controller.texts.openActivityMonitor
                        icon.name: Appearance.iconName("chart.line.uptrend.xyaxis")
                        Layout.topMargin: 4
                        onClicked: view.controller.openActivityMonitor()
                    }
                    Label {
                        text: view.controller.texts.activityMonitorTip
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
