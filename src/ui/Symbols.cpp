#include "ui/Symbols.h"

namespace lullwick::ui {

const std::vector<SymbolIcon>& symbolTable() {
    static const std::vector<SymbolIcon> table{
        {"moon.zzz", "system-suspend", true},
        {"moon.zzz.fill", "system-suspend", true},
        {"restart.circle", "system-reboot", true},
        {"doc.text.magnifyingglass", "document-preview", true},
        {"doc.on.doc", "edit-copy", true},
        {"arrow.clockwise", "view-refresh", true},
        {"exclamationmark.triangle.fill", "emblem-warning", false},
        {"checkmark.circle.fill", "emblem-success", false},
        {"exclamationmark.octagon.fill", "emblem-error", false},
        {"info.circle.fill", "dialog-information", true},
        {"info.circle", "dialog-information", true},
        {"list.bullet.rectangle", "view-list-details", true},
        {"gearshape", "configure", true},
        {"chart.line.uptrend.xyaxis", "office-chart-line", true},
        {"stethoscope", "system-search", true},
        {"magnifyingglass.circle.fill", "edit-find", true},
        {"magnifyingglass", "edit-find", true},
        {"arrow.turn.down.right", "go-next-skip", true},
        {"wand.and.stars", "tools-wizard", true},
        {"folder", "document-open-folder", true},
        // The disclosure control of the collapsible sections.
        {"chevron.down", "arrow-down", true},
        {"chevron.right", "arrow-right", true},
    };
    return table;
}

std::optional<SymbolIcon> symbolIcon(std::string_view symbol) {
    for (const SymbolIcon& entry : symbolTable()) {
        if (entry.symbol == symbol) return entry;
    }
    return std::nullopt;
}

}  // namespace lullwick::ui
