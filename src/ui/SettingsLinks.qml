import QtQuick
import QtQuick.Layouts
import Lullwick

// The links to the system's settings, one a line. A link is made inside this column, its
// parent from the start, and opens its settings through the controller here.
ColumnLayout {
    id: links
    required property ContentController controller

    spacing: Theme.spacingS
    Repeater {
        model: links.controller.settingsLinks
        delegate: LinkButton {
            required property settingsLinkValue modelData
            required property int index
            objectName: "settingsLink" + index
            symbol: "gearshape"
            text: modelData.label
            onClicked: (parent as SettingsLinks).controller.openSettingsLink(index)
        }
    }
}
