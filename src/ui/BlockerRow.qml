import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lullwick

// One assertion: title and held time, process line, attribution, explanation, call to
// action and the system monitor button.
Item {
    id: blockerRow
    required property var row
    required property ContentController controller
    // When the keyboard's focus comes into the row: its list keeps it in view.
    signal focusEntered()

    implicitHeight: rowColumn.implicitHeight + 12
    height: implicitHeight

  ColumnLayout {
    id: rowColumn
    y: 6
    width: blockerRow.width
    spacing: 4

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        Label {
            objectName: "rowTitle"
            text: blockerRow.row.title ?? ""
            textFormat: Text.PlainText
            font.pixelSize: Theme.body
            font.weight: Font.DemiBold
            color: Theme.primary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignBaseline
        }
        // A row the live watch just brought, for a few seconds.
        Badge {
            objectName: "freshBadge"
            visible: text !== ""
            text: blockerRow.row.freshLabel ?? ""
            helpText: blockerRow.row.freshHelp ?? ""
            font.pixelSize: Theme.callout
            color: Theme.accent
            tint: Theme.accent
            tintOpacity: 0.14
            Layout.alignment: Qt.AlignBaseline
        }
        // The held-time badge: its digits keep one width, so the times line up.
        Control {
            id: heldBadge
            objectName: "heldBadge"
            // Filed rows keep no held time.
            visible: text !== ""
            readonly property string text: blockerRow.row.heldText ?? ""
            readonly property string helpText: blockerRow.row.heldHelp ?? ""
            leftPadding: 8
            rightPadding: 8
            topPadding: 2
            bottomPadding: 2
            font.pixelSize: Theme.callout
            contentItem: TabularText {
                objectName: "heldText"
                text: heldBadge.text
                font: heldBadge.font
                color: Theme.secondary
            }
            background: Rectangle {
                radius: 6
                color: Theme.withOpacity(Theme.secondary, 0.1)
            }
            Layout.alignment: Qt.AlignBaseline

            HoverHandler { id: badgeHover }
            ToolTip.visible: badgeHover.hovered
            ToolTip.text: heldBadge.helpText
            ToolTip.delay: 600
        }
    }
    Label {
        objectName: "processLine"
        text: blockerRow.row.processLineRich ?? ""
        // The reader gets the words, not the markup that sets the name's weight.
        Accessible.name: (blockerRow.row.processName ?? "") + (blockerRow.row.processLineRest ?? "")
        textFormat: Text.RichText
        font.pixelSize: Theme.callout
        color: Theme.secondary
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    Label {
        objectName: "reasonLine"
        visible: blockerRow.row.hasReasonLine
        text: blockerRow.row.reasonLine ?? ""
        textFormat: Text.PlainText
        font.pixelSize: Theme.callout
        color: Theme.secondary
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    Label {
        objectName: "createdForLine"
        visible: blockerRow.row.hasCreatedForLine
        text: blockerRow.row.createdForLine ?? ""
        textFormat: Text.PlainText
        font.pixelSize: Theme.callout
        font.italic: true
        color: Theme.secondary
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    Label {
        objectName: "explanation"
        visible: blockerRow.row.hasExplanation
        text: blockerRow.row.explanation ?? ""
        textFormat: Text.PlainText
        font.pixelSize: Theme.callout
        color: Theme.secondary
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    Label {
        objectName: "callToAction"
        visible: blockerRow.row.hasCallToAction
        text: blockerRow.row.callToAction ?? ""
        textFormat: Text.PlainText
        font.pixelSize: Theme.callout
        color: Theme.primary
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    RowLayout {
        // Only a holder with a known pid can be looked up, and only where a system monitor
        // can be opened.
        visible: (blockerRow.row.pidToCopy ?? "") !== "" && blockerRow.controller.systemMonitorAvailable
        Layout.topMargin: 4
        spacing: 12
        Button {
            // Enter presses it too, as Space does.
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            objectName: "systemMonitorButton"
            onActiveFocusChanged: if (activeFocus) blockerRow.focusEntered()
            text: blockerRow.controller.texts.openSystemMonitor
            icon.source: Appearance.iconSource("list.bullet.rectangle")
            icon.color: palette.buttonText
            icon.width: 14
            icon.height: 14
            font.pixelSize: Theme.callout
            padding: 4
            leftPadding: 8
            rightPadding: 8
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: blockerRow.controller.texts.openSystemMonitorRowHelp
            // Nine rows' buttons say the same; the reader hears whose each one is.
            Accessible.name: text + blockerRow.controller.texts.forInfix + (blockerRow.row.processName ?? "")
            Accessible.description: ToolTip.text
            Accessible.onPressAction: clicked()
            onClicked: blockerRow.controller.revealInSystemMonitor(blockerRow.row.pidToCopy)
        }
    }
}
}
