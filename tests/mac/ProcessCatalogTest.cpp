#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "mac/ProcessCatalog.h"
#include "base/Text.h"

namespace lullwick {
namespace {

const std::string& keyAtRow(std::size_t row) { return ProcessCatalog::entries().at(row - 1).first; }
const ProcessInfo& infoAtRow(std::size_t row) {
    return ProcessCatalog::entries().at(row - 1).second;
}

TEST(ProcessCatalogTest, TableHas34DistinctLowerCaseKeysWithFullTexts) {
    const auto& entries = ProcessCatalog::entries();
    ASSERT_EQ(entries.size(), 34u);
    std::set<std::string> keys;
    for (const auto& [key, info] : entries) {
        SCOPED_TRACE(key);
        keys.insert(key);
        EXPECT_EQ(text::lowercased(key), key);
        EXPECT_FALSE(info.headline.empty());
        EXPECT_FALSE(info.explanation.empty());
        ASSERT_TRUE(info.callToAction.has_value());
        EXPECT_FALSE(info.callToAction->empty());
    }
    EXPECT_EQ(keys.size(), 34u);

    // The order decides which prefix match wins, so it is part of the table.
    std::vector<std::string> inOrder;
    for (const auto& entry : entries) inOrder.push_back(entry.first);
    EXPECT_EQ(inOrder, (std::vector<std::string>{
                           "caffeinate", "coreaudiod", "backupd", "backupd-helper", "mds",
                           "mdworker", "mds_stores", "smbd", "windowserver", "powerd",
                           "softwareupdated", "mobileassetd", "apsd", "bluetoothd", "hidd",
                           "locationd", "assertiond", "runningboardd", "nsurlsessiond",
                           "screensharingd", "ardagent", "distnoted", "spotify", "music",
                           "itunes", "vlc", "quicktime player", "iina", "zoom", "zoom.us",
                           "discord", "facetime", "obs", "channels-dvr"}));
    EXPECT_EQ(infoAtRow(2).callToAction,
              "Check the “Created for” process. If it’s an audio routing tool you intentionally "
              "have running, this is expected; otherwise quit or pause the responsible app.");
    EXPECT_EQ(infoAtRow(16).explanation,
              "`locationd` is macOS’s Location Services daemon — an app or system feature is "
              "using your location.");
    EXPECT_EQ(infoAtRow(3).callToAction,
              "Let it finish. You can check progress in System Settings → General → Time Machine.");
    // Every key finds its own row, whatever rows before it could match by prefix.
    for (const auto& [key, info] : entries) EXPECT_EQ(ProcessCatalog::info(key), info) << key;

    // The desktop client's own process name carries the meeting texts.
    EXPECT_EQ(keyAtRow(29), "zoom");
    EXPECT_EQ(keyAtRow(30), "zoom.us");
    EXPECT_EQ(infoAtRow(30), infoAtRow(29));
    EXPECT_EQ(infoAtRow(29).headline, "Zoom call is active");
}

TEST(ProcessCatalogTest, LookupsByExactNameAndByPrefix) {
    struct Row {
        std::string name;
        std::optional<std::size_t> row;
    };
    const std::vector<Row> rows{
        {"WindowServer", 9},
        {"ARDAgent", 21},
        {"QuickTime Player", 27},
        {"iTunes", 25},
        {"caffeinate", 1},
        {"CAFFEINATE", 1},
        {"mdworker_shared", 6},
        {"mds_stores", 7},           // exact beats the "_" prefix of mds
        {"mds_something", 5},
        {"backupd-helper", 4},       // exact beats the "-" prefix of backupd
        {"backupd-something-else", 3},
        {"backupd_x", 3},
        {"Zoom", 29},
        {"zoom.us", 30},
        {"Zoom.us", 30},
        {"zoom-helper", 29},
        {"channels-dvr", 34},
        {"BAC\u212AUPD", 3},         // KELVIN SIGN lower-cases to an ASCII k
        {"\u0130TUNES", std::nullopt}, // dotted capital I lower-cases to i and a combining dot
        {"SPOTIFY_\u00C9", 23},       // ASCII key, non-ASCII rest
        {"Channels-DVR-" + std::string(80, 'X'), 34},  // longer than any key or short buffer
        {"Channels-DVR-helper", 34},
        {"", std::nullopt},
        {" mds", std::nullopt},
        {"mds ", std::nullopt},
        {"/usr/sbin/mds", std::nullopt},
        {"mdsx", std::nullopt},
        {"zoom.usx", std::nullopt},
        {"backupd-", 3},
        {"mds.", std::nullopt},
        {"coreaudio", std::nullopt},
        {"Finder", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("[" + row.name + "]");
        const auto found = ProcessCatalog::info(row.name);
        if (row.row) {
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(*found, infoAtRow(*row.row));
        } else {
            EXPECT_EQ(found, std::nullopt);
        }
    }
}

TEST(ProcessCatalogTest, PrefixMatchFollowsTableOrder) {
    // "mds_stores_x" begins with both "mds_" (row 5) and "mds_stores_" (row 7),
    // and matches neither exactly: the earlier row wins.
    EXPECT_EQ(ProcessCatalog::info("mds_stores_x"), infoAtRow(5));
    EXPECT_EQ(ProcessCatalog::info("backupd-helper-2"), infoAtRow(3));
}

}  // namespace
}  // namespace lullwick
