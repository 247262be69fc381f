#include "base/SavedFile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "../support/TempDir.h"

namespace lullwick {
namespace {

namespace fs = std::filesystem;
using Kind = SavedFileError::Kind;

class SavedFileTest : public ::testing::Test {
protected:
    void TearDown() override {
        // A file a test locked comes back to its owner before the folder goes.
        std::error_code ignored;
        fs::permissions(m_dir / "locked.txt", fs::perms::owner_all, ignored);
    }
    std::string write(const std::string& name, const std::string& contents) { return m_temp.write(name, contents); }
    testing::TempDir m_temp;
    fs::path m_dir{m_temp.path()};
};

TEST_F(SavedFileTest, ReadsTheBytesAndTheModificationTime) {
    const std::string path = write("listing.txt", std::string("a\0b\xff\n", 5));
    const Timestamp mtime{std::chrono::seconds(1797501766) + std::chrono::milliseconds(250)};
    const struct timespec times[2] = {{1797501766, 250000000}, {1797501766, 250000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    const auto read = readSavedFile(path, 5);
    ASSERT_TRUE(read) << read.error().systemMessage();
    EXPECT_EQ(read.value().bytes, std::string("a\0b\xff\n", 5));
    EXPECT_EQ(read.value().modified, mtime);
}

TEST_F(SavedFileTest, RefusesWhatIsNotAReadableFileWithinTheLimit) {
    const std::string locked = write("locked.txt", "x");
    fs::permissions(locked, fs::perms::none);
    const bool runsAsRoot = ::geteuid() == 0;
    struct Case {
        std::string path;
        std::optional<std::uintmax_t> limit;
        Kind kind;
        std::string message;
    };
    std::vector<Case> cases = {
        {(m_dir / "missing.txt").string(), std::nullopt, Kind::system, "No such file or directory"},
        {m_dir.string(), std::nullopt, Kind::folder, "Is a directory"},
        {write("six.txt", "123456"), 5, Kind::tooLarge, "File too large"},
    };
    // Root reads any file, whatever its mode.
    if (!runsAsRoot) cases.push_back({locked, std::nullopt, Kind::system, "Permission denied"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto read = readSavedFile(c.path, c.limit);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().kind, c.kind);
        EXPECT_EQ(read.error().path, c.path);
        EXPECT_EQ(read.error().systemMessage(), c.message);
    }
    // Exactly at the limit is fine.
    EXPECT_TRUE(readSavedFile(write("five.txt", "12345"), 5));
}

TEST_F(SavedFileTest, TheLimitHoldsWhereTheSizeIsNotKnownBeforehand) {
    // A pipe has no size to look at first: the bytes read count.
    const std::string fifo = (m_dir / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << std::string(100, 'x'); });
    const auto read = readSavedFile(fifo, 10, SavedFileKinds::streamsToo);
    writer.join();
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().kind, Kind::tooLarge);
}

TEST_F(SavedFileTest, APipeLongerThanOneReadIsReadWhole) {
    // No size to go by, so the text grows as it is read; the biggest limit there is
    // must not wrap around to none.
    const std::string fifo = (m_dir / "long-fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string sent;
    for (int i = 0; sent.size() < 300000; ++i) sent += "line " + std::to_string(i) + "\n";
    for (const std::optional<std::uintmax_t> limit :
         {std::optional<std::uintmax_t>{}, std::optional<std::uintmax_t>{std::numeric_limits<std::uintmax_t>::max()},
          std::optional<std::uintmax_t>{sent.size()}}) {
        std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << sent; });
        const auto read = readSavedFile(fifo, limit, SavedFileKinds::streamsToo);
        writer.join();
        ASSERT_TRUE(read) << read.error().systemMessage();
        EXPECT_EQ(read.value().bytes, sent);
    }
}

// The window reads files only: a pipe nobody writes to, or a device that never ends, is
// refused at once instead of holding the read up. Where streams are read, the limit
// bounds the endless one.
TEST_F(SavedFileTest, DevicesAndPipesAreRefusedWithoutWaitingWhereOnlyFilesAreRead) {
    const std::string fifo = (m_dir / "quiet-fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero"), std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        const auto read = readSavedFile(path, 1024);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().kind, Kind::notAFile);
        EXPECT_EQ(read.error().systemMessage(), "Not a regular file");
    }
    const auto endless = readSavedFile("/dev/zero", 1024, SavedFileKinds::streamsToo);
    ASSERT_FALSE(endless);
    EXPECT_EQ(endless.error().kind, Kind::tooLarge);
    const auto empty = readSavedFile("/dev/null", 1024, SavedFileKinds::streamsToo);
    ASSERT_TRUE(empty) << empty.error().systemMessage();
    EXPECT_EQ(empty.value().bytes, "");
}

}  // namespace
}  // namespace lullwick
