#include "mac/MacWords.h"
#include "model/SavedReading.h"
#include "base/Text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/TempDir.h"

namespace lullwick {
namespace {

namespace fs = std::filesystem;

TEST(SavedListing, SettingsFileIsNamedAfterTheListing) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/home/alice/assertions.txt", "/home/alice/assertions-settings.txt"},
        {"listing", "listing-settings"},
        {"/tmp/pmset.out.log", "/tmp/pmset.out-settings.log"},
        // A dot in a folder's name or at the start of a hidden file is no extension.
        {"/home/a.b/listing", "/home/a.b/listing-settings"},
        {"/home/alice/.listing", "/home/alice/.listing-settings"},
    };
    for (const auto& [listing, settings] : cases) {
        EXPECT_EQ(savedreading::settingsPathFor(listing), settings) << listing;
    }
    EXPECT_EQ(savedreading::fileName("/home/alice/assertions.txt"), "assertions.txt");
    EXPECT_EQ(savedreading::fileName("assertions.txt"), "assertions.txt");
}

class SavedListingFiles : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& contents) { return m_temp.write(name, contents); }
    testing::TempDir m_temp;
    fs::path m_dir{m_temp.path()};
};

constexpr const char* kListing =
    "Listed by owning process:\n   pid 42(caffeinate): [0x1] 00:00:03 PreventUserIdleSystemSleep named: \"x\" \n";

TEST_F(SavedListingFiles, ReadsTheListingAndTheSettingsBesideIt) {
    const std::string path = write("alice.txt", kListing);
    write("alice-settings.txt", "System-wide power settings:\n");
    const auto opened = savedreading::open(path);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened.value().fileName, "alice.txt");
    EXPECT_EQ(opened.value().settings, "System-wide power settings:\n");
    EXPECT_EQ(opened.value().snapshot.words, &macWords());
    ASSERT_EQ(opened.value().snapshot.assertions.size(), 1u);
    EXPECT_EQ(opened.value().snapshot.assertions[0].processName(), "caffeinate");
}

TEST_F(SavedListingFiles, OnlyTheListingsOwnFailuresCount) {
    // No settings file, or one that cannot be read (a folder, too large): no settings.
    const std::string alone = write("alone.txt", kListing);
    const std::string withFolder = write("folder.txt", kListing);
    fs::create_directory(m_dir / "folder-settings.txt");
    const std::string withLarge = write("large.txt", kListing);
    write("large-settings.txt", std::string(200, 'x'));
    for (const std::string& path : {alone, withFolder, withLarge}) {
        SCOPED_TRACE(path);
        const auto opened = savedreading::open(path, 150);
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened.value().settings, "");
        EXPECT_EQ(opened.value().snapshot.assertions.size(), 1u);
    }
    // Not UTF-8: the bad byte becomes U+FFFD and every entry is kept.
    const auto invalid = savedreading::open(write("bad.txt", std::string(kListing) + "\xff"));
    ASSERT_TRUE(invalid);
    EXPECT_EQ(invalid.value().snapshot.assertions.size(), 1u);
    EXPECT_TRUE(text::contains(invalid.value().snapshot.rawOutput(), "\uFFFD"));
    // The listing over the limit fails.
    const auto large = savedreading::open(withLarge, 10);
    ASSERT_FALSE(large);
    EXPECT_EQ(large.error().kind, SavedFileError::Kind::tooLarge);
    EXPECT_EQ(large.error().limit, 10u);
}

}  // namespace
}  // namespace lullwick
