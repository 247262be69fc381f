#include <gtest/gtest.h>

#include <chrono>

#include "linux/LockReferences.h"

namespace lullwick::linuxbus {
namespace {

// A lock file as systemd 252 writes it: WHO and WHY in C escapes.
TEST(LockFiles, ReadAsLogindWritesThem) {
    const auto file = parseLockFile(
        "# This is private data. Do not parse.\n"
        "WHAT=sleep:idle\nMODE=block\nUID=1000\nPID=4242\n"
        "WHO=rsync -a \\\"/home\\\" \\xe2\\x80\\x94 nas\nWHY=Line one\\nline two\\t\\\\ \\101\n"
        "FIFO=/run/systemd/inhibit/7.ref\n");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->what, "sleep:idle");
    EXPECT_EQ(file->mode, "block");
    EXPECT_EQ(file->uid, 1000u);
    EXPECT_EQ(file->pid, 4242u);
    EXPECT_EQ(file->who, "rsync -a \"/home\" — nas");
    EXPECT_EQ(file->why, "Line one\nline two\t\\ A");
    EXPECT_EQ(file->fifo, "/run/systemd/inhibit/7.ref");
    // A file that lacks a field the lock is known by, or holds one that isn't a number,
    // ties to no lock.
    EXPECT_FALSE(parseLockFile("WHAT=sleep\nMODE=block\nUID=0\n"));
    EXPECT_FALSE(parseLockFile("WHAT=sleep\nMODE=block\nUID=0\nPID=-1\n"));
    EXPECT_FALSE(parseLockFile(""));
}

TEST(ProcessStart, FromItsStatAndTheBootTime) {
    const auto boot = bootTime("cpu  1 2 3\nintr 5\nbtime 1797500000\nprocesses 9\n");
    ASSERT_TRUE(boot);
    EXPECT_EQ(*boot, Timestamp(std::chrono::seconds(1797500000)));
    EXPECT_FALSE(bootTime("cpu 1\n"));
    // A name with spaces and parentheses of its own; starttime is 123450 ticks at 100 a second.
    const std::string stat = "4242 (my (odd) name) S 1 4242 4242 0 -1 4194560 100 0 0 0 1 2 0 0 20 0 1 0 123450 "
                             "1000 200 18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 17 3 0 0 0 0 0\n";
    EXPECT_EQ(processStart(stat, *boot, 100), Timestamp(std::chrono::seconds(1797500000 + 1234) +
                                                       std::chrono::milliseconds(500)));
    EXPECT_EQ(processParent(stat), 1u);
    EXPECT_FALSE(processParent("1 (init) S 0 1 1"));
    EXPECT_FALSE(processStart("4242 (cut", *boot, 100));
    EXPECT_FALSE(processStart("4242 (x) S 1 2", *boot, 100));
}

}  // namespace
}  // namespace lullwick::linuxbus
