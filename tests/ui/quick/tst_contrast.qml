import QtQuick
import QtTest
import Lullwick
import LullwickTest

// Every text colour reads at 4.5:1 on the window and on the section boxes, and the focus
// ring at 3:1, in the light and dark palettes and the one the application started with.
TestCase {
    name: "Contrast"

    function cleanup() { Scenarios.usePalette("started") }

    function test_textAndPartsReadOnEveryPalette_data() {
        return [{ tag: "light", palette: "light" }, { tag: "dark", palette: "dark" }, { tag: "started", palette: "started" }]
    }

    function test_textAndPartsReadOnEveryPalette(data) {
        Scenarios.usePalette(data.palette)
        const backgrounds = { window: Theme.over(Theme.palette.window, Theme.palette.window), box: Theme.boxBackground }
        const texts = ["primary", "secondary", "tertiary", "accent", "red", "orange", "green", "blue"]
        for (const where in backgrounds) {
            for (const name of texts) {
                const ratio = Theme.contrast(Theme.over(Theme.named(name), Theme.palette.window), backgrounds[where])
                verify(ratio >= 4.5, name + " on " + where + ": " + ratio.toFixed(2))
            }
            const ring = Theme.contrast(Theme.focusRing, backgrounds[where])
            verify(ring >= 3, "focus ring on " + where + ": " + ring.toFixed(2))
        }
        // The filled Analyze button's text on its face.
        const filled = Theme.contrast(Theme.over(Theme.palette.highlightedText, Theme.palette.window), Theme.accentFill)
        verify(filled >= 4.5, "text on the filled button: " + filled.toFixed(2))
        // The dark palette really is dark, so both sides are checked.
        if (data.palette === "dark") verify(Theme.dark)
        if (data.palette === "light") verify(!Theme.dark)
    }
}
