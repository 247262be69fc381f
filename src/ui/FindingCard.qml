import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lullwick

// One restart finding; the stall report's card also carries the decode controls.
Rectangle {
    id: card
    required property var finding
    required property var stall
    required property ContentController controller

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 28
    radius: 10
    color: Theme.withOpacity(Theme.named(finding.color), 0.06)

    ColumnLayout {
        id: column
        x: 14
        y: 14
        width: card.width - 28
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Symbol {
                symbol: card.finding.symbol
                colorName: card.finding.color
                size: 16
            }
            Label {
                objectName: "findingTitle"
                text: card.finding.title
                textFormat: Text.PlainText
                font.pixelSize: Theme.headline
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
                color: Theme.named(card.finding.color)
                tint: Theme.named(card.finding.color)
                tintOpacity: 0.14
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
            text: card.finding.advice ?? ""
            colorName: "secondary"
            pixelSize: Theme.callout
            wrap: true
            Layout.fillWidth: true
        }

        ColumnLayout {
            objectName: "stallControls"
            visible: card.finding.isStall
            Layout.topMargin: 2
            Layout.fillWidth: true
            spacing: 6

            RowLayout {
                objectName: "decodedLine"
                visible: card.stall.hasDecodedLine
                Layout.fillWidth: true
                spacing: 6
                Symbol {
                    symbol: "magnifyingglass"
                    colorName: "primary"
                    size: 14
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 1
                }
                SelectableText {
                    objectName: "decodedText"
                    text: card.stall.decodedLine ?? ""
                    font.pixelSize: Theme.callout
                    font.weight: Font.Medium
                    color: Theme.primary
                    Layout.fillWidth: true
                }
            }

            RowLayout {
                spacing: 10
                Button {
                    // Enter presses it too, as Space does.
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    id: decodeButton
                    objectName: "decodeButton"
                    enabled: card.stall.decodeEnabled
                    text: card.stall.decodeSpinner ? "" : card.stall.decodeLabel
                    icon.source: card.stall.decodeSpinner ? "" : Appearance.iconSource("wand.and.stars")
                    icon.color: palette.buttonText
                    Layout.minimumWidth: 48
                    onClicked: card.controller.decodeStall()
                    SmallSpinner {
                        objectName: "decodeSpinner"
                        anchors.centerIn: parent
                        visible: card.stall.decodeSpinner
                    }
                }
                Button {
                    // Enter presses it too, as Space does.
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    objectName: "revealButton"
                    visible: card.stall.revealShown
                    text: card.controller.texts.revealReport
                    icon.source: Appearance.iconSource("folder")
                    icon.color: palette.buttonText
                    onClicked: card.controller.revealReport()
                }
            }
        }

        Label {
            objectName: "findingSource"
            text: card.finding.source
            textFormat: Text.PlainText
            font.pixelSize: Theme.caption2
            font.weight: Font.Medium
            color: Theme.tertiary
        }
    }
}
