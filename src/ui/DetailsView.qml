import QtQuick
import QtQuick.Controls
import Lullwick

// The Details tab: the two raw listings line for line, coloured by the adapters.
ScrollView {
    id: view
    required property ContentController controller

    // One row's runs as rich text; colours resolved for the current appearance.
    function lineHtml(runs) {
        let html = ""
        for (let i = 0; i < runs.length; ++i) {
            const run = runs[i]
            html += "<span style=\"color:" + Theme.cssNamed(run.color)
                    + (run.bold ? ";font-weight:bold" : "") + "\">" + run.html + "</span>"
        }
        return "<p style=\"white-space:pre-wrap;margin:0\">" + html + "</p>"
    }

    clip: true
    contentWidth: availableWidth
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
    ScrollBar.vertical.policy: ScrollBar.AlwaysOn

    Item {
        implicitWidth: view.availableWidth
        implicitHeight: column.implicitHeight + 40

        Column {
            id: column
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 18

            Repeater {
                model: view.controller.details
                // A positioner, not a layout: the sections are rebuilt with every reading.
                delegate: Column {
                    id: section
                    required property var modelData
                    required property int index
                    objectName: "detailsSection" + index
                    width: column.width
                    spacing: 18

                    Label {
                        objectName: "heading"
                        text: section.modelData.heading
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.headline
                        font.bold: true
                        color: Theme.primary
                    }
                    Label {
                        objectName: "noOutput"
                        visible: !section.modelData.hasOutput
                        text: view.controller.texts.noOutput
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.body
                        color: Theme.secondary
                    }
                    // All rows at once: a plain column, not a lazily built list.
                    Column {
                        objectName: "lines"
                        visible: section.modelData.hasOutput
                        width: section.width
                        spacing: 0
                        Repeater {
                            model: section.modelData.lines
                            delegate: TextEdit {
                                required property var modelData
                                objectName: "line"
                                width: parent.width
                                readOnly: true
                                selectByMouse: true
                                selectByKeyboard: true
                                textFormat: TextEdit.RichText
                                wrapMode: TextEdit.Wrap
                                font.family: Theme.monospaceFamily
                                font.pixelSize: Theme.callout
                                color: Theme.primary
                                selectionColor: Theme.palette.highlight
                                selectedTextColor: Theme.palette.highlightedText
                                text: view.lineHtml(modelData)
                            }
                        }
                    }
                }
            }
        }
    }
}
