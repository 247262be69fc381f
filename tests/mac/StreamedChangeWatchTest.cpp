// The macOS watch on `pmset -g assertionslog`, run against scripted stand-ins for pmset.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <sys/stat.h>

#include "../support/ProcessGroups.h"
#include "../support/TempDir.h"
#include "mac/StreamedChangeWatch.h"

namespace lullwick {
namespace {

using namespace std::chrono_literals;
using Outcome = ChangeWatch::Outcome;

class StreamedChangeWatchTest : public ::testing::Test {
protected:
    // A stand-in for pmset: a shell script of these lines.
    std::string standIn(const std::string& body) {
        const std::string path = m_dir.path() + "/pmset-" + std::to_string(m_scripts++);
        std::ofstream(path) << "#!/bin/sh\n" << body;
        ::chmod(path.c_str(), 0755);
        return path;
    }
    StreamedChangeWatch::Options options(const std::string& executable) {
        return {.executable = executable,
                .arguments = {"-g", "assertionslog"},
                .name = "pmset",
                .stopped = "stopped",
                .cannotStart = "couldn't be started: {reason}",
                .settle = 20ms,
                .retryFirst = 100ms,
                .retryMost = 400ms};
    }

    testing::TempDir m_dir;
    int m_scripts = 0;
};

TEST_F(StreamedChangeWatchTest, EachBurstOfLinesIsOneSignAndSilenceIsQuiet) {
    // A burst of three lines, a pause, one more line, then nothing for a long time.
    StreamedChangeWatch watch(options(standIn(
        "echo 'Created PreventUserIdleSystemSleep'; echo 'Created PreventSystemSleep'; echo 'Released'\n"
        "sleep 0.4\necho 'Released PreventSystemSleep'\nexec sleep 30\n")));
    EXPECT_EQ(watch.waitForChange(2s), Outcome::changed);
    EXPECT_EQ(watch.waitForChange(150ms), Outcome::quiet) << "the three lines were one burst";
    EXPECT_EQ(watch.waitForChange(2s), Outcome::changed);
    EXPECT_EQ(watch.waitForChange(300ms), Outcome::quiet);
    EXPECT_TRUE(watch.unwatched().empty());
}

TEST_F(StreamedChangeWatchTest, AToolThatExitsIsNamedAndStartedAgain) {
    StreamedChangeWatch watch(options(standIn("echo 'Created'\nexit 3\n")));
    const pid_t first = watch.toolPid();
    ASSERT_GT(first, 0);
    EXPECT_EQ(watch.waitForChange(2s), Outcome::changed);
    // Between its end and its new start it is named, never silently dropped.
    bool named = false;
    for (int i = 0; i < 20 && !named; ++i) {
        named = watch.unwatched() == std::vector<std::string>{"pmset: stopped"};
        if (!named) watch.waitForChange(20ms);
    }
    EXPECT_TRUE(named);
    // Started again: a new process, whose first line is a sign again.
    EXPECT_EQ(watch.waitForChange(2s), Outcome::changed);
    EXPECT_NE(watch.toolPid(), first);
}

TEST_F(StreamedChangeWatchTest, AToolThatCannotStartIsNamedAndTriedAgain) {
    StreamedChangeWatch watch(options(m_dir.path() + "/no-such-pmset"));
    ASSERT_EQ(watch.unwatched().size(), 1u);
    EXPECT_EQ(watch.unwatched()[0].rfind("pmset: couldn't be started: ", 0), 0u) << watch.unwatched()[0];
    EXPECT_EQ(watch.waitForChange(300ms), Outcome::quiet);
    EXPECT_EQ(watch.unwatched().size(), 1u);
}

TEST_F(StreamedChangeWatchTest, AnInterruptEndsTheWaitAndTheToolGoesWithTheWatch) {
    pid_t tool = -1;
    {
        StreamedChangeWatch watch(options(standIn("exec sleep 30\n")));
        tool = watch.toolPid();
        ASSERT_GT(tool, 0);
        std::thread stopper([&] {
            std::this_thread::sleep_for(100ms);
            watch.interrupt();
        });
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(watch.waitForChange(10s), Outcome::interrupted);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
        stopper.join();
        EXPECT_EQ(watch.waitForChange(10s), Outcome::interrupted) << "an interrupt ends every later wait too";
    }
    EXPECT_TRUE(testing::processGroupEnds(tool));
}

}  // namespace
}  // namespace lullwick
