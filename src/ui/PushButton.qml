import QtQuick
import QtQuick.Controls
import Lullwick

// The screens' push button: a symbol beside its text, pressed by Space and by Enter, with
// its help and shortcut in a tooltip and told to a screen reader.
Button {
    id: button
    // The symbol's name ("arrow.clockwise"); none when empty.
    property string symbol
    // What it does, and the portable shortcut that does it too ("Ctrl+R"); either may be
    // empty. Together they make the tooltip and the reader's description.
    property string help
    property string shortcut
    readonly property string helpText: Appearance.withShortcut(help, shortcut)
    // A disabled button gets no hover: where the help must show anyway, a holder around
    // the button shows the tooltip instead of the button.
    property bool showsToolTip: true
    // At work on what it started: it looks so, and its presses reach a controller that
    // ignores them until the work is done. It keeps the keyboard's focus, which a
    // disabled button would lose (a reader would then read the whole page out).
    property bool busy: false

    icon.source: Appearance.iconSource(symbol)
    icon.color: palette.buttonText

    // Enter presses it too, as Space does.
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    // Checked in this order so a button without help never follows the hover.
    ToolTip.visible: helpText !== "" && showsToolTip && hovered
    ToolTip.delay: Theme.toolTipDelay
    ToolTip.text: helpText

    // The focus ring, a little outside the button: the style's own marks the face's edge
    // too faintly to find.
    FocusRing {
        objectName: "focusRing"
        target: button
        visible: button.visualFocus
    }

    // Setting any of these takes the name off the text: it is given again.
    Accessible.name: text
    Accessible.description: helpText
    Accessible.onPressAction: if (enabled) clicked()
}
