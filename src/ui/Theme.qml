pragma Singleton
import QtQuick
import Lullwick

// Named colours and text styles of the screens, one place for the whole look.
QtObject {
    id: theme

    readonly property SystemPalette palette: SystemPalette { colorGroup: SystemPalette.Active }
    readonly property SystemPalette disabledPalette: SystemPalette { colorGroup: SystemPalette.Disabled }

    // Dark or light follows the system palette: a dark window background means dark.
    readonly property bool dark: palette.window.hslLightness < 0.5

    // Text styles, in pixels.
    readonly property int title2: 17
    readonly property int title3: 15
    readonly property int headline: 13
    readonly property int body: 13
    readonly property int callout: 12
    readonly property int caption: 10
    readonly property int caption2: 10

    // Text colours from the system palette.
    readonly property color primary: palette.windowText
    readonly property color secondary: Qt.rgba(primary.r, primary.g, primary.b, dark ? 0.55 : 0.5)
    readonly property color tertiary: Qt.rgba(primary.r, primary.g, primary.b, dark ? 0.25 : 0.26)
    readonly property color accent: palette.highlight
    readonly property color separator: Qt.rgba(primary.r, primary.g, primary.b, dark ? 0.15 : 0.12)
    // Around the control that has the keyboard's focus.
    readonly property color focusRing: palette.highlight

    // The named system colours the screens use.
    readonly property color red: dark ? "#FF453A" : "#FF3B30"
    readonly property color orange: dark ? "#FF9F0A" : "#FF9500"
    readonly property color green: dark ? "#32D74B" : "#28CD41"
    readonly property color blue: dark ? "#0A84FF" : "#007AFF"

    readonly property string monospaceFamily: Appearance.monospaceFamily

    // A colour named by the adapters ("primary", "orange", …).
    function named(name) {
        switch (name) {
        case "secondary": return secondary
        case "tertiary": return tertiary
        case "accent": return accent
        case "red": return red
        case "orange": return orange
        case "green": return green
        case "blue": return blue
        default: return primary
        }
    }

    function withOpacity(c, opacity) {
        return Qt.rgba(c.r, c.g, c.b, opacity)
    }

    // The named colour as an opaque "#rrggbb" over the window background, for rich text.
    function cssNamed(name) {
        const c = named(name)
        const w = palette.window
        const a = c.a
        return Qt.rgba(c.r * a + w.r * (1 - a), c.g * a + w.g * (1 - a), c.b * a + w.b * (1 - a), 1).toString()
    }
}
