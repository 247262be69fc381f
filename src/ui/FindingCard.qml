import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lullwick

// One restart finding; the stall report's card also carries the decode controls. A stop
// for Tab, which a screen reader reads whole: title, badge, detail, advice and source.
Rectangle {
    id: card
    required property findingCardValue finding
    required property stallControlsValue stall
    required property ContentController controller

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 2 * Theme.boxPadding
    radius: Theme.boxRadius
    color: Theme.withOpacity(Theme.named(finding.color), Theme.boxTint)
    activeFocusOnTab: true
    Accessible.role: Accessible.ListItem
    Accessible.name: finding.spokenText
    Accessible.focusable: true
    border.width: activeFocus ? Theme.focusRingWidth : 0
    border.color: Theme.focusRing

    ColumnLayout {
        id: column
        x: Theme.boxPadding
        y: Theme.boxPadding
        width: card.width - 2 * Theme.boxPadding
        spacing: Theme.spacingM

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingM
            Symbol {
                symbol: card.finding.symbol
                colorName: card.finding.color
                size: Theme.symbolSize
            }
            Label {
                objectName: "findingTitle"
                text: card.finding.title
                textFormat: Text.PlainText
                font.pixelSize: Theme.body
                font.bold: true
                color: Theme.primary
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Badge {
                objectName: "severityBadge"
                text: card.finding.badge
                font.pixelSize: Theme.caption
                font.weight: Font.DemiBold
                ink: Theme.named(card.finding.color)
                tint: Theme.named(card.finding.color)
                tintOpacity: Theme.badgeTint
                backdrop: Theme.over(card.color, Theme.palette.window)
                capsule: true
                leftPadding: 7
                rightPadding: 7
            }
        }

        SelectableText {
            objectName: "findingDetail"
            text: card.finding.detail
            font.pixelSize: Theme.callout
            color: Theme.primary
            Layout.fillWidth: true
        }

        SymbolLabel {
            objectName: "findingAdvice"
            visible: card.finding.hasAdvice
            symbol: "arrow.turn.down.right"
            text: card.finding.advice
            colorName: "secondary"
            pixelSize: Theme.callout
            wrap: true
            Layout.fillWidth: true
        }

        ColumnLayout {
            objectName: "stallControls"
            visible: card.finding.isStall
            Layout.topMargin: Theme.spacingXXS
            Layout.fillWidth: true
            spacing: Theme.spacingS

            RowLayout {
                objectName: "decodedLine"
                visible: card.stall.hasDecodedLine
                Layout.fillWidth: true
                spacing: Theme.spacingS
                Symbol {
                    symbol: "magnifyingglass"
                    colorName: "primary"
                    size: Theme.smallSymbolSize
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 1
                }
                SelectableText {
                    objectName: "decodedText"
                    text: card.stall.decodedLine
                    font.pixelSize: Theme.callout
                    font.weight: Font.Medium
                    color: Theme.primary
                    Layout.fillWidth: true
                }
            }

            RowLayout {
                spacing: Theme.spacingL
                PushButton {
                    objectName: "decodeButton"
                    busy: !card.stall.decodeEnabled
                    text: card.stall.decodeSpinner ? "" : card.stall.decodeLabel
                    // Named while its spinner shows, too.
                    Accessible.name: card.stall.decodeName
                    symbol: card.stall.decodeSpinner ? "" : "wand.and.stars"
                    Layout.minimumWidth: 48
                    onClicked: card.controller.decodeStall()
                    SmallSpinner {
                        objectName: "decodeSpinner"
                        anchors.centerIn: parent
                        visible: card.stall.decodeSpinner
                    }
                }
                PushButton {
                    objectName: "revealButton"
                    visible: card.stall.revealShown
                    text: card.controller.texts.revealReport
                    symbol: "folder"
                    onClicked: card.controller.revealReport()
                }
            }
        }

        Label {
            objectName: "findingSource"
            text: card.finding.source
            textFormat: Text.PlainText
            font.pixelSize: Theme.caption
            font.weight: Font.Medium
            color: Theme.secondary
        }
    }
}
