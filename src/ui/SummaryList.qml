import QtQuick
import Lullwick

// The Summary as one list, so only the part in view is built: the top part, each
// section's box in pieces, the bottom part (SummaryEntry makes each entry's piece). The
// entries read the controller, the screen and the box's inset from here.
ListView {
    id: list
    required property ContentController controller
    readonly property summaryValue screen: controller.summary
    // The section boxes' content starts this far in from the list's edges.
    readonly property int boxInset: Theme.pageMargin + Theme.boxPadding

    model: controller.summaryList
    reuseItems: true
    // To a reader, each section's rows are a list of their own.
    Accessible.role: Accessible.List
    RowGroups.name: controller.tabs[0].title
    boundsBehavior: Flickable.StopAtBounds
    // A screen reader is handed only the rows that are built, in the order they were
    // built. While one reads, a listing of the usual size (a few dozen rows) has all its
    // rows built, kept in the order shown, so the reader has the rows out of view too.
    // A listing of thousands, or a window no reader reads, builds only the rows in view
    // and the view's own default of 320 pixels around them (50 entries start in 0.12 s
    // so, against 0.30 s all built).
    readonly property int wholeUpTo: 300
    cacheBuffer: ReadingOrder.readerActive && count <= wholeUpTo ? 1000000 : 320

    // Rows are built and reused in any order (a row a live change brings comes last):
    // they are put in the order shown, for Tab and for a reader, once the events at hand
    // are done, however many entries asked; and again when the list shows again, as rows
    // may have come and sections closed and opened while another tab was shown.
    function putInOrderLater() {
        ordering.start()
    }
    Timer {
        id: ordering
        interval: 0
        onTriggered: ReadingOrder.byPosition(list.contentItem)
    }
    onVisibleChanged: if (visible) putInOrderLater()
    Connections {
        target: ReadingOrder
        function onReaderActiveChanged() { list.putInOrderLater() }
    }
}
