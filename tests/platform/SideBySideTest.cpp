#include "platform/SideBySide.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace lullwick
