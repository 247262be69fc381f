#pragma once

#include <array>
#include <string_view>

namespace lullwick {

// The places in the system's settings the Summary points to, by what they hold: each
// platform's desktop services open what stands for them there.
enum class SettingsPane { lockScreen, battery, bluetooth, sharing };

inline constexpr std::array<SettingsPane, 4> allSettingsPanes{SettingsPane::lockScreen, SettingsPane::battery,
                                                              SettingsPane::bluetooth, SettingsPane::sharing};

// The pane's stable key, for what records or names it: "lockScreen", "battery", …
constexpr std::string_view settingsPaneKey(SettingsPane pane) {
    switch (pane) {
        case SettingsPane::lockScreen: return "lockScreen";
        case SettingsPane::battery: return "battery";
        case SettingsPane::bluetooth: return "bluetooth";
        case SettingsPane::sharing: return "sharing";
    }
    return "lockScreen";
}

}  // namespace lullwick
