#include <gtest/gtest.h>

#include <set>
#include <string>

#include "mac/desktop/MacPlaces.h"

namespace lullwick {
namespace {

TEST(MacPlaces, EachSettingsPaneOpensItsOwnSystemSettingsAddress) {
    EXPECT_EQ(macplaces::settingsAddress(SettingsPane::lockScreen),
              "x-apple.systempreferences:com.apple.Lock-Screen-Settings.extension");
    EXPECT_EQ(macplaces::settingsAddress(SettingsPane::battery),
              "x-apple.systempreferences:com.apple.Battery-Settings.extension");
    EXPECT_EQ(macplaces::settingsAddress(SettingsPane::bluetooth), "x-apple.systempreferences:com.apple.BluetoothSettings");
    EXPECT_EQ(macplaces::settingsAddress(SettingsPane::sharing),
              "x-apple.systempreferences:com.apple.Sharing-Settings.extension");
    std::set<std::string> distinct;
    for (SettingsPane pane : allSettingsPanes) distinct.emplace(macplaces::settingsAddress(pane));
    EXPECT_EQ(distinct.size(), allSettingsPanes.size());
    EXPECT_EQ(macplaces::kActivityMonitor, "/System/Applications/Utilities/Activity Monitor.app");
}

}  // namespace
}  // namespace lullwick
