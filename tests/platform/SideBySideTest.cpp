#include "platform/SideBySide.h"

#include <gtest/gtest.h>

#ifdef __linux__
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace lullwick {
namespace {

TEST(SideBySide, RunsEveryTaskOnceAndTheFirstOnTheCallingThread) {
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
        SCOPED_TRACE(count);
        std::vector<std::atomic<int>> runs(count);
        std::thread::id firstRanOn;
        runSideBySide(count, [&](std::size_t k) {
            ++runs[k];
            if (k == 0) firstRanOn = std::this_thread::get_id();
        });
        for (std::size_t k = 0; k < count; ++k) EXPECT_EQ(runs[k].load(), 1) << k;
        if (count > 0) {
            EXPECT_EQ(firstRanOn, std::this_thread::get_id());
        }
    }
}

TEST(SideBySide, AFailureLetsTheOthersFinishAndTheEarliestIsThrown) {
    std::vector<std::atomic<int>> runs(5);
    try {
        runSideBySide(5, [&](std::size_t k) {
            ++runs[k];
            if (k == 3) throw std::runtime_error("three");
            if (k == 1) throw std::runtime_error("one");
        });
        FAIL() << "nothing was thrown";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "one");
    }
    for (std::size_t k = 0; k < runs.size(); ++k) EXPECT_EQ(runs[k].load(), 1) << k;
}

#ifdef __linux__
TEST(SideBySide, AProcessHeldToOneCPUWorksOnOneThread) {
    // In a child of its own, held to one CPU before the width is first asked for.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(0, &one);
        if (::sched_setaffinity(0, sizeof one, &one) != 0) ::_exit(100);
        ::_exit(static_cast<int>(std::min(sideBySideWidth(16), 99u)));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 100) << "could not hold the child to one CPU";
    EXPECT_EQ(WEXITSTATUS(status), 1);
}
#endif

}  // namespace
}  // namespace lullwick
