#pragma once

#include <optional>
#include <string_view>
#include <vector>

// The one table from the platform symbol names the screens use to freedesktop icon
// names (Breeze is the fallback theme, so every name here exists in Breeze).
namespace lullwick::ui {

struct SymbolIcon {
    std::string_view symbol;
    std::string_view iconName;
    // Monochrome icons take the colour the screen asks for; the coloured status emblems
    // already carry their colour and a white mark that tinting would erase.
    bool tinted = true;
};

const std::vector<SymbolIcon>& symbolTable();
std::optional<SymbolIcon> symbolIcon(std::string_view symbol);

}  // namespace lullwick::ui
