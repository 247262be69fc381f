import QtQuick
import QtQuick.Controls
import Lullwick

// The Summary tab: error box, intro, headline, order checkbox, one section per kind of
// sleep, the other assertions and where to look next, as one list (SummaryList).
ScrollView {
    id: view
    required property ContentController controller
    // What the page keys scroll.
    readonly property Flickable flickable: list

    clip: true
    contentWidth: availableWidth
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
    ScrollBar.vertical.policy: ScrollBar.AlwaysOn

    SummaryList {
        id: list
        objectName: "summaryList"
        controller: view.controller
        // Given here: an entry names its list's type, so the list cannot name the entry's.
        delegate: SummaryEntry {}
    }
}
