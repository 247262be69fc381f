pragma Singleton
import QtQuick
import Lullwick

// Named colours, text styles and measures of the screens, one place for the whole look.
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

    // Spacing, in pixels: the steps of every gap, padding and margin, smallest first.
    readonly property int spacingXXS: 2
    readonly property int spacingXS: 4
    readonly property int spacingS: 6
    readonly property int spacingM: 8
    readonly property int spacingL: 10
    readonly property int spacingXL: 12
    readonly property int spacingXXL: 16
    // Between the blocks of a screen: boxes, paragraphs, a row of controls.
    readonly property int blockSpacing: 18
    // Between a screen's content and the edges of its view.
    readonly property int pageMargin: 20
    // Inside a tinted box, on every side.
    readonly property int boxPadding: 14

    // Corners: a tinted box's; a badge's, a button face's and a focus ring's around a
    // group; a link's focus ring's.
    readonly property int boxRadius: 10
    readonly property int controlRadius: 6
    readonly property int smallRadius: 4
    readonly property int focusRingWidth: 2

    // Symbol sizes, in pixels: beside a title, and beside a line of text or a link.
    readonly property int symbolSize: 16
    readonly property int smallSymbolSize: 14

    // How long the pointer rests on a control before its tooltip shows, in milliseconds.
    readonly property int toolTipDelay: 600

    // The window's size when it opens.
    readonly property int windowWidth: 760
    readonly property int windowHeight: 600

    // Every text colour reads at 4.5:1 or more (WCAG) on the window and on the tinted
    // boxes drawn on it; icons, borders and the focus ring at 3:1. The hues are the
    // system's; where one would read too faintly on this palette it is darkened (light) or
    // lightened (dark) until it reads.
    readonly property real textContrast: 4.5
    readonly property real partContrast: 3.0
    // How strongly a box and a badge are tinted with their colour.
    readonly property real boxTint: 0.06
    readonly property real badgeTint: 0.14
    // The darkest background text sits on: a section box over the window.
    readonly property color boxBackground: over(withOpacity(palette.windowText, dark ? boxTint * 0.55 : boxTint * 0.5),
                                                palette.window)

    // Text colours from the system palette.
    readonly property color primary: palette.windowText
    readonly property color secondary: readable(Qt.rgba(primary.r, primary.g, primary.b, dark ? 0.62 : 0.66))
    readonly property color accent: readable(palette.highlight)
    readonly property color separator: Qt.rgba(primary.r, primary.g, primary.b, dark ? 0.15 : 0.12)
    // Around the control that has the keyboard's focus, at 3:1 on every surface a ring is
    // drawn on: the window and its boxes, a button's face, the tinted boxes and cards.
    readonly property color focusRing: withContrastOnAll(palette.highlight, [
        boxBackground, over(palette.button, palette.window),
        dark ? Qt.lighter(palette.button, 1.25) : Qt.darker(palette.button, 1.1),
        over(withOpacity(accent, boxTint), palette.window), over(withOpacity(red, boxTint), palette.window),
        over(withOpacity(orange, boxTint), palette.window), over(withOpacity(green, boxTint), palette.window),
        over(withOpacity(blue, boxTint), palette.window)], partContrast + 0.1)
    // A filled button's face, dark enough (or light enough) for its text.
    readonly property color accentFill: withContrast(palette.highlight, palette.highlightedText, textContrast)
    // A plain box's fill: section boxes and notes.
    readonly property color boxFill: withOpacity(secondary, boxTint)

    // The named system colours the screens use, made readable as text.
    readonly property color red: readable(Qt.color(dark ? "#FF453A" : "#FF3B30"))
    readonly property color orange: readable(Qt.color(dark ? "#FF9F0A" : "#FF9500"))
    readonly property color green: readable(Qt.color(dark ? "#32D74B" : "#28CD41"))
    readonly property color blue: readable(Qt.color(dark ? "#0A84FF" : "#007AFF"))

    // WCAG's relative luminance and contrast ratio, of opaque colours.
    function luminance(c) {
        const channel = v => v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
        return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b)
    }
    function contrast(a, b) {
        const la = luminance(a)
        const lb = luminance(b)
        return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
    }
    // `c` painted over an opaque `background`.
    function over(c, background) {
        const a = c.a
        return Qt.rgba(c.r * a + background.r * (1 - a), c.g * a + background.g * (1 - a),
                       c.b * a + background.b * (1 - a), 1)
    }
    // `c` (painted over the window) moved away from `background` until it stands out by
    // `ratio`: darker on a light background, lighter on a dark one.
    function withContrast(c, background, ratio) {
        let shown = over(c, palette.window)
        const lighten = luminance(background) < 0.18
        for (let i = 0; i < 40 && contrast(shown, background) < ratio; ++i)
            shown = lighten ? Qt.lighter(shown, 1.06) : Qt.darker(shown, 1.06)
        return shown
    }
    function readable(c) { return withContrast(c, boxBackground, textContrast + 0.1) }
    // `c` made readable as text on `background`: a badge's text on its own tint.
    function readableOn(c, background) { return withContrast(c, background, textContrast + 0.1) }
    // `c` moved away from each of `backgrounds` until it stands out from all by `ratio`.
    function withContrastOnAll(c, backgrounds, ratio) {
        let shown = over(c, palette.window)
        const least = () => Math.min(...backgrounds.map(b => contrast(shown, b)))
        for (let i = 0; i < 60 && least() < ratio; ++i)
            shown = dark ? Qt.lighter(shown, 1.06) : Qt.darker(shown, 1.06)
        return shown
    }

    readonly property string monospaceFamily: Appearance.monospaceFamily

    // A colour named by the adapters ("primary", "orange", …).
    function named(name) {
        switch (name) {
        // Still text (a finding's source) is as readable as secondary, set apart by its size.
        case "secondary":
        case "tertiary": return secondary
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
        return over(named(name), palette.window).toString()
    }
}
