#include "mac/MacWords.h"
#include "mac/SavedListing.h"
#include "model/SavedReading.h"
#include "base/Text.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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
    // "-settings" goes in front of the last extension only, so pmset.out.log becomes
    // pmset.out-settings.log; a name without an extension gets it at the end.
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
    // A path without a slash comes back unchanged.
    EXPECT_EQ(savedreading::fileName("/home/alice/assertions.txt"), "assertions.txt");
    EXPECT_EQ(savedreading::fileName("assertions.txt"), "assertions.txt");
}

// GoogleTest builds a new fixture for each test, so files written by one test can't be picked up
// as settings in another.
class SavedListingFiles : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& contents) { return m_temp.write(name, contents); }
    testing::TempDir m_temp;
    // Built from m_temp, so it must stay declared after it: members are initialised in declaration
    // order.
    fs::path m_dir{m_temp.path()};
};

// What a macOS build reads: only the Mac's own kinds.
const savedreading::SavedReaders& macOnly() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const savedreading::SavedReaders readers{maclisting::savedReaders(), macwords::kUnknownSavedFile};
    return readers;
}

// One heading and one entry, 103 bytes in all. Tests below rely on the single entry, the process
// name and the size.
constexpr const char* kListing =
    "Listed by owning process:\n   pid 42(caffeinate): [0x1] 00:00:03 PreventUserIdleSystemSleep named: \"x\" \n";

TEST_F(SavedListingFiles, ReadsTheListingAndTheSettingsBesideIt) {
    const std::string path = write("alice.txt", kListing);
    write("alice-settings.txt", "System-wide power settings:\n");
    const auto opened = savedreading::open(path, macOnly());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened.value().fileName, "alice.txt");
    EXPECT_EQ(opened.value().settings, "System-wide power settings:\n");
    // Compares addresses: the snapshot must point at the shared macWords() object, not at an equal
    // copy.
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
    // A pipe beside it, which nothing writes to, is passed over at once.
    const std::string withPipe = write("pipe.txt", kListing);
    ASSERT_EQ(::mkfifo((m_dir / "pipe-settings.txt").c_str(), 0600), 0);
    for (const std::string& path : {alone, withFolder, withLarge, withPipe}) {
        SCOPED_TRACE(path);
        const auto opened = savedreading::open(path, macOnly(), 150);
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened.value().settings, "");
        EXPECT_EQ(opened.value().snapshot.assertions.size(), 1u);
    }
    // Not UTF-8: the bad byte becomes U+FFFD and every entry is kept.
    const auto invalid = savedreading::open(write("bad.txt", std::string(kListing) + "\xff"), macOnly());
    ASSERT_TRUE(invalid);
    EXPECT_EQ(invalid.value().snapshot.assertions.size(), 1u);
    EXPECT_TRUE(text::contains(invalid.value().snapshot.rawOutput(), "\uFFFD"));
    // The listing itself a pipe, or a device: refused, never waited on.
    for (const std::string& path : {(m_dir / "pipe-settings.txt").string(), std::string("/dev/zero")}) {
        const auto refused = savedreading::open(path, macOnly());
        ASSERT_FALSE(refused) << path;
        EXPECT_EQ(refused.error().file.kind, SavedFileError::Kind::notAFile) << path;
    }
    // The listing over the limit fails.
    const auto large = savedreading::open(withLarge, macOnly(), 10);
    ASSERT_FALSE(large);
    EXPECT_EQ(large.error().kind, savedreading::OpenError::Kind::file);
    EXPECT_EQ(large.error().file.kind, SavedFileError::Kind::tooLarge);
    EXPECT_EQ(large.error().file.limit, 10u);
}

// What is not a listing is said to be none, each in its own words, never read as a
// listing that holds nothing.
TEST_F(SavedListingFiles, WhatIsNoListingIsNamedNotShownAsAnAllClear) {
    const std::string systemWide =
        "2026-05-18 15:18:46 +0200 \nAssertion status system-wide:\n   PreventUserIdleSystemSleep    1\n";
    struct Case {
        const char* name;
        std::string contents;
        std::string_view message;
    };
    const std::vector<Case> cases = {
        {"empty.txt", "", savedreading::kEmptyFile},
        {"blank.txt", " \n\n\t\n", savedreading::kEmptyFile},
        {"image.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), savedreading::kBinaryFile},
        {"cut.txt", systemWide, macwords::kSavedListingCutOff},
        // The end of a listing: the heading of a list with nothing in it, nothing before it.
        {"tail.txt", "Listed by owning process:\n", macwords::kSavedListingCutOff},
        {"hostname", "alices-macbook\n", macwords::kUnknownSavedFile},
        {"summary.txt", "Lullwick—Summary\nCaptured Thursday\n\nIdle system sleep\n  (not blocked)\n",
         macwords::kUnknownSavedFile},
        {"summary.json", R"({"schema": 1, "report": "summary", "origin": "macOSListing", "kinds": []})",
         macwords::kSavedJsonDamaged},
        // The Details of a reopened Summary, saved: a sentence where the listing was.
        {"sentence.json",
         R"({"schema": 1, "report": "details", "origin": "macOSListing", "capturedAt": "2026-12-17T10:02:46+00:00",
             "assertionsText": "This is Lullwick’s Summary JSON: it holds the Summary.\n", "settingsText": null})",
         macwords::kSavedJsonDamaged},
        {"restart.json", R"({"schema": 1, "report": "restart", "findings": []})", savedreading::kRestartJson},
        {"details.json", R"({"schema": 1, "report": "details", "origin": "macOSListing"})", macwords::kSavedJsonDamaged},
        {"other.json", R"({"name": "not ours"})", macwords::kUnknownSavedFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto opened = savedreading::open(write(c.name, c.contents), macOnly());
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error().kind, savedreading::OpenError::Kind::notReading);
        EXPECT_EQ(opened.error().message, c.message);
    }
    // With its per-process heading, even an empty list is a listing.
    const auto whole = savedreading::open(write("whole.txt", systemWide + "Listed by owning process:\n"), macOnly());
    ASSERT_TRUE(whole);
    EXPECT_TRUE(whole.value().snapshot.assertions.empty());
}

}  // namespace
}  // namespace lullwick
