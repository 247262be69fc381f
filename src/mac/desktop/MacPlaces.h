#pragma once

#include <string_view>

#include "model/SettingsPane.h"

// Where the system monitor and each settings pane the Summary points to are on a Mac.
namespace lullwick::macplaces {

inline constexpr std::string_view kActivityMonitor = "/System/Applications/Utilities/Activity Monitor.app";

// The System Settings address that opens `pane`.
constexpr std::string_view settingsAddress(SettingsPane pane) {
    switch (pane) {
        case SettingsPane::lockScreen: return "x-apple.systempreferences:com.apple.Lock-Screen-Settings.extension";
        case SettingsPane::battery: return "x-apple.systempreferences:com.apple.Battery-Settings.extension";
        case SettingsPane::bluetooth: return "x-apple.systempreferences:com.apple.BluetoothSettings";
        case SettingsPane::sharing: return "x-apple.systempreferences:com.apple.Sharing-Settings.extension";
    }
    return {};
}

}  // namespace lullwick::macplaces
