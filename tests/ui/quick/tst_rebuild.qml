import QtQuick
import QtTest
import Lullwick
import LullwickTest

// Every reading and analysis rebuilds the sections, rows and cards; readings back to
// back, mixed with analyses, decodes, tab switches and reordering, must leave the
// screens working (the toolkit's layouts have crashed on such rebuilds before).
TestCase {
    id: testCase
    name: "Rebuild"
    when: windowShown
    visible: true
    width: 760
    height: 900
    Component { id: contentComponent; ContentView { width: 760; height: 900 } }

    function test_screensSurviveManyRebuilds() {
        const scenario = Scenarios.make("fixture", "fixture")
        const view = createTemporaryObject(contentComponent, testCase, { controller: scenario.controller })
        const refresh = findChild(view, "refreshButton")
        for (let i = 0; i < 40; ++i) {
            tryCompare(refresh, "enabled", true)
            view.controller.selectedTab = i % 3
            if (i % 5 == 0) view.controller.analyze()
            if (i % 7 == 0) view.controller.decodeStall()
            const t = findChild(view, "orderToggle"); if (t && t.visible) t.toggle()
            view.controller.refresh()
            wait(i % 3 == 0 ? 0 : 16)
        }
        tryCompare(refresh, "enabled", true)
        tryCompare(findChild(view, "analyzeButton"), "busy", false)
    }
}
