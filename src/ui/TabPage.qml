import QtQuick
import QtQuick.Layouts
import Lullwick

// One tab's page, built when the tab is first shown and kept from then on. The page is
// made inside this Loader, its parent from the start, and takes the controller from here.
Loader {
    required property ContentController controller
    active: StackLayout.isCurrentItem || item !== null
}
