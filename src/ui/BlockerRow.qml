import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lullwick

// One assertion: title and held time, process line, attribution, explanation, call to
// action and the system monitor button. A stop for Tab, which a screen reader reads whole,
// a row of its section's list.
ListRow {
    id: blockerRow
    objectName: "blockerRow"
    required property blockerRowValue row
    required property ContentController controller
    // When the keyboard's focus comes into the row: its list keeps it in view.
    signal focusEntered()

    implicitHeight: rowColumn.implicitHeight + 2 * Theme.spacingS
    height: implicitHeight
    activeFocusOnTab: true
    onActiveFocusChanged: if (activeFocus) focusEntered()
    accessibleName: row.spokenText
    // In the accessible tree; the rest of what a reader hears is its own.
    Accessible.role: Accessible.ListItem

    FocusRing {
        // The focus ring, around the whole row.
        objectName: "focusRing"
        target: blockerRow
        horizontalOutset: Theme.spacingS
        topOutset: 0
    }

  ColumnLayout {
    id: rowColumn
    y: Theme.spacingS
    width: blockerRow.width
    spacing: Theme.spacingXS

    RowLayout {
        Layout.fillWidth: true
        spacing: Theme.spacingXL
        Label {
            objectName: "rowTitle"
            text: blockerRow.row.title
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
            text: blockerRow.row.freshLabel
            helpText: blockerRow.row.freshHelp
            font.pixelSize: Theme.callout
            ink: Theme.accent
            tint: Theme.accent
            tintOpacity: Theme.badgeTint
            backdrop: Theme.over(Theme.boxFill, Theme.palette.window)
            Layout.alignment: Qt.AlignBaseline
        }
        // The held-time badge: its digits keep one width, so the times line up.
        Control {
            id: heldBadge
            objectName: "heldBadge"
            // Filed rows keep no held time.
            visible: text !== ""
            readonly property string text: blockerRow.row.heldText
            readonly property string helpText: blockerRow.row.heldHelp
            leftPadding: Theme.spacingM
            rightPadding: Theme.spacingM
            topPadding: Theme.spacingXXS
            bottomPadding: Theme.spacingXXS
            font.pixelSize: Theme.callout
            readonly property color tint: Theme.withOpacity(Theme.secondary, 0.1)
            contentItem: TabularText {
                objectName: "heldText"
                text: heldBadge.text
                font: heldBadge.font
                // Readable on its own tint, over the row's box.
                color: Theme.readableOn(Theme.secondary,
                                        Theme.over(heldBadge.tint, Theme.over(Theme.boxFill, Theme.palette.window)))
            }
            // One text to a reader, not a digit a piece; its help is the tooltip's.
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.description: helpText
            background: Rectangle {
                radius: Theme.controlRadius
                color: heldBadge.tint
            }
            Layout.alignment: Qt.AlignBaseline

            HoverHandler { id: badgeHover }
            ToolTip.visible: badgeHover.hovered
            ToolTip.text: heldBadge.helpText
            ToolTip.delay: Theme.toolTipDelay
        }
    }
    Label {
        objectName: "processLine"
        text: blockerRow.row.processLineRich
        // The reader gets the words, not the markup that sets the name's weight.
        Accessible.name: blockerRow.row.processName + blockerRow.row.processLineRest
        textFormat: Text.RichText
        font.pixelSize: Theme.callout
        color: Theme.secondary
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    Label {
        objectName: "reasonLine"
        visible: blockerRow.row.hasReasonLine
        text: blockerRow.row.reasonLine
        textFormat: Text.PlainText
        font.pixelSize: Theme.callout
        color: Theme.secondary
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    Label {
        objectName: "createdForLine"
        visible: blockerRow.row.hasCreatedForLine
        text: blockerRow.row.createdForLine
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
        text: blockerRow.row.explanation
        textFormat: Text.PlainText
        font.pixelSize: Theme.callout
        color: Theme.secondary
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    Label {
        objectName: "callToAction"
        visible: blockerRow.row.hasCallToAction
        text: blockerRow.row.callToAction
        textFormat: Text.PlainText
        font.pixelSize: Theme.callout
        color: Theme.primary
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    RowLayout {
        // Only a holder with a known pid can be looked up, and only where a system monitor
        // can be opened.
        visible: blockerRow.row.pidToCopy !== "" && blockerRow.controller.systemMonitorAvailable
        Layout.topMargin: Theme.spacingXS
        spacing: Theme.spacingXL
        PushButton {
            objectName: "systemMonitorButton"
            onActiveFocusChanged: if (activeFocus) blockerRow.focusEntered()
            text: blockerRow.controller.texts.openSystemMonitor
            symbol: "list.bullet.rectangle"
            icon.width: Theme.smallSymbolSize
            icon.height: Theme.smallSymbolSize
            font.pixelSize: Theme.callout
            padding: Theme.spacingXS
            leftPadding: Theme.spacingM
            rightPadding: Theme.spacingM
            help: blockerRow.controller.texts.openSystemMonitorRowHelp
            // Nine rows' buttons say the same; the reader hears whose each one is.
            Accessible.name: text + blockerRow.controller.texts.forInfix + blockerRow.row.processName
            onClicked: blockerRow.controller.revealInSystemMonitor(blockerRow.row.pidToCopy)
        }
    }
}
}
