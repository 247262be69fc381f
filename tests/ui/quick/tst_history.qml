import QtQuick
import QtTest
import Lullwick
import LullwickTest

// The offer to keep a history: hidden until the switch answers, then its text and a
// button that turns the history on and off.
TestCase {
    id: testCase
    name: "History"
    when: windowShown
    visible: true
    width: 600
    height: 300

    Component {
        id: offerComponent
        HistoryOffer {
            width: 560
        }
    }

    function test_offerThenOnThenOff() {
        const offer = createTemporaryObject(offerComponent, testCase, { history: Scenarios.history() })
        verify(offer)
        tryCompare(offer, "visible", true)
        const text = findChild(offer, "historyText")
        const button = findChild(offer, "historyButton")
        compare(text.text, "Keep a history?")
        compare(button.text, "Keep")
        compare(findChild(offer, "historyProblem").visible, false)

        mouseClick(button)
        tryCompare(text, "text", "A history is kept.")
        compare(button.text, "Stop")
        tryCompare(button, "enabled", true)
        mouseClick(button)
        tryCompare(text, "text", "Keep a history?")
    }
}
