import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lullwick

// The Restart tab: intro, analyze bar, then the verdict, one card per finding and the
// caveat, or the hint before the first analysis.
ScrollView {
    id: view
    required property ContentController controller
    readonly property restartValue screen: controller.restart
    // What the page keys scroll.
    readonly property Flickable flickable: contentItem as Flickable

    clip: true
    contentWidth: availableWidth
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

    Item {
        implicitWidth: view.availableWidth
        implicitHeight: column.implicitHeight + 2 * Theme.pageMargin

        // A positioner, not a layout: the cards come and go with every analysis.
        Column {
            id: column
            x: Theme.pageMargin
            y: Theme.pageMargin
            width: parent.width - 2 * Theme.pageMargin
            spacing: Theme.blockSpacing

            Label {
                objectName: "restartIntro"
                text: view.controller.texts.restartIntro
                textFormat: Text.PlainText
                font.pixelSize: Theme.callout
                color: Theme.secondary
                wrapMode: Text.Wrap
                width: column.width
            }

            Label {
                objectName: "savedFileNote"
                visible: text.length > 0
                text: view.controller.restart.savedFileNote
                textFormat: Text.PlainText
                font.pixelSize: Theme.callout
                color: Theme.primary
                wrapMode: Text.Wrap
                width: column.width
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            RowLayout {
                spacing: Theme.spacingXL
                width: column.width
                // The prominent button: filled with the accent colour, text and symbol
                // in the colour that reads on it.
                PushButton {
                    id: analyzeButton
                    objectName: "analyzeButton"
                    readonly property color fill: Theme.accentFill
                    readonly property color ink: Theme.withOpacity(Theme.palette.highlightedText,
                                                                   busy ? 0.75 : 1)
                    text: view.screen.analyzeLabel
                    busy: !view.screen.analyzeEnabled
                    highlighted: true
                    symbol: "stethoscope"
                    icon.color: ink
                    shortcut: "Ctrl+Shift+A"
                    palette.buttonText: ink
                    font.pixelSize: Theme.body
                    topPadding: Theme.spacingM
                    bottomPadding: Theme.spacingM
                    leftPadding: Theme.spacingXXL
                    rightPadding: Theme.spacingXXL
                    Layout.minimumWidth: 120
                    background: Rectangle {
                        implicitWidth: 120
                        implicitHeight: 28
                        radius: Theme.controlRadius
                        color: analyzeButton.busy ? Theme.withOpacity(analyzeButton.fill, 0.45)
                             : analyzeButton.down ? Qt.darker(analyzeButton.fill, 1.2)
                             : analyzeButton.hovered ? Qt.lighter(analyzeButton.fill, 1.08)
                             : analyzeButton.fill
                    }
                    onClicked: view.controller.analyze()
                }
                SmallSpinner {
                    objectName: "analyzeSpinner"
                    visible: view.screen.spinnerShown
                }
                Label {
                    objectName: "analyzeStatus"
                    visible: text.length > 0
                    text: view.screen.statusText
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.caption
                    color: Theme.secondary
                }
                Item { Layout.fillWidth: true }
            }

            Label {
                objectName: "restartHint"
                visible: view.screen.showsHint
                text: view.controller.texts.restartHint
                textFormat: Text.PlainText
                font.pixelSize: Theme.body
                color: Theme.secondary
                wrapMode: Text.Wrap
                width: column.width
            }

            SymbolLabel {
                objectName: "verdict"
                visible: view.screen.showsAnalysis
                symbol: view.screen.verdict.symbol
                colorName: view.screen.verdict.color
                text: view.screen.verdict.text
                pixelSize: Theme.title3
                weight: Font.Medium
                wrap: true
                width: column.width
            }

            FindingCards {
                width: column.width
                screen: view.screen
                controller: view.controller
            }

            InfoBox {
                objectName: "caveat"
                visible: view.screen.showsAnalysis
                width: column.width
                title: view.controller.texts.caveatTitle
                text: view.controller.texts.caveatText
            }
        }
    }
}
