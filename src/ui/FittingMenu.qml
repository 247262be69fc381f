import QtQuick
import QtQuick.Controls

// A menu as wide as its widest item, shortcut included: a Quick Controls menu keeps its
// style's width otherwise and cuts longer items off.
Menu {
    width: {
        let widest = implicitWidth
        for (let i = 0; i < count; ++i) {
            const item = itemAt(i)
            if (item && item.visible) widest = Math.max(widest, item.implicitWidth + leftPadding + rightPadding)
        }
        return widest
    }
}
