import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt.labs.folderlistmodel
import Lullwick

// The window's own chooser of a saved reading, where the desktop offers none: the
// folder (typed, or one up), its folders and files as a list the arrow keys go through
// and a screen reader reads item by item, the kind of file, and Open and Cancel. Return
// opens a folder or chooses a file, Backspace goes up, Escape cancels.
Dialog {
    id: dialog
    required property ContentController controller
    // The file chosen, to open as a saved reading.
    signal chosen(url file)

    title: controller.texts.openSavedListingTitle
    modal: true
    focus: true
    anchors.centerIn: parent
    width: Math.min(560, (parent as Item).width - 2 * Theme.pageMargin)
    height: Math.min(440, (parent as Item).height - 2 * Theme.pageMargin)
    padding: Theme.spacingXXL

    property url folder: controller.startFolder

    function activate(index: int) {
        if (index < 0 || index >= files.count)
            return
        const url = files.get(index, "fileUrl")
        if (files.get(index, "fileIsDir"))
            dialog.folder = url
        else
            dialog.choose(url)
    }
    function choose(file: url) {
        dialog.close()
        dialog.chosen(file)
    }
    // The folder above; none above the top.
    readonly property url parentFolder: controller.parentFolder(folder)
    readonly property bool canGoUp: controller.localPath(parentFolder) !== ""
    function goUp() {
        if (dialog.canGoUp)
            dialog.folder = dialog.parentFolder
    }
    // A folder or a file typed in full.
    function goTo(path: string) {
        const url = dialog.controller.localUrl(path)
        if (dialog.controller.isFolder(url))
            dialog.folder = url
        else if (dialog.controller.canOpen(url))
            dialog.choose(url)
    }

    onOpened: list.forceActiveFocus()

    FolderListModel {
        id: files
        folder: dialog.folder
        showDirsFirst: true
        showDotAndDotDot: false
        showHidden: false
        nameFilters: dialog.controller.filterPatterns(filterBox.currentIndex)
        onStatusChanged: if (status === FolderListModel.Ready) list.currentIndex = count > 0 ? 0 : -1
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.spacingM

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingM
            PushButton {
                objectName: "upFolderButton"
                text: dialog.controller.texts.upOneFolder
                symbol: "arrow.up"
                enabled: dialog.canGoUp
                onClicked: dialog.goUp()
            }
            TextField {
                id: path
                objectName: "folderField"
                Layout.fillWidth: true
                FocusRing {
                    objectName: "focusRing"
                    target: path
                }
                text: dialog.controller.localPath(dialog.folder)
                selectByMouse: true
                Accessible.name: dialog.controller.texts.folderField
                onAccepted: dialog.goTo(text)
            }
        }

        FileList {
            id: list
            objectName: "fileList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            model: files
            controller: dialog.controller
            Accessible.name: path.text
            onActivated: (index) => dialog.activate(index)
            onUpAsked: dialog.goUp()
            delegate: ItemDelegate {
                required property int index
                required property string fileName
                required property bool fileIsDir
                readonly property FileList view: ListView.view as FileList
                width: view.width
                text: fileName
                icon.source: Appearance.iconSource(fileIsDir ? "folder" : "doc.text")
                icon.color: palette.buttonText
                highlighted: ListView.isCurrentItem
                // The current item has the list's focus, so a reader says each as the
                // arrow keys reach it.
                focus: ListView.isCurrentItem
                Accessible.name: fileIsDir ? view.controller.folderItemName(fileName) : fileName
                onClicked: view.currentIndex = index
                onDoubleClicked: view.activated(index)
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingM
            ComboBox {
                id: filterBox
                objectName: "fileTypeBox"
                model: [dialog.controller.texts.listingFilesFilter, dialog.controller.texts.allFilesFilter]
                Accessible.name: dialog.controller.texts.fileTypeField
                FocusRing {
                    objectName: "focusRing"
                    target: filterBox
                    visible: filterBox.visualFocus
                }
            }
            Item { Layout.fillWidth: true }
            PushButton {
                objectName: "cancelButton"
                text: dialog.controller.texts.cancelButton
                onClicked: dialog.reject()
            }
            PushButton {
                objectName: "openButton"
                text: dialog.controller.texts.openButton
                highlighted: true
                enabled: list.currentIndex >= 0
                onClicked: dialog.activate(list.currentIndex)
            }
        }
    }
}
