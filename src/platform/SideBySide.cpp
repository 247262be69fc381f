#include "platform/SideBySide.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

namespace lullwick {

unsigned sideBySideWidth(unsigned most) {
    // Asked once: finding out takes a system call.
    static const unsigned machine = std::thread::hardware_concurrency();
    return std::clamp(machine, 1u, std::max(most, 1u));
}

void runSideBySide(std::size_t count, const std::function<void(std::size_t)>& task) {
    if (count == 0) return;
    std::vector<std::exception_ptr> failures(count);
    const auto guarded = [&](std::size_t k) {
        try {
            task(k);
        } catch (...) {
            failures[k] = std::current_exception();
        }
    };
    {
        // jthreads join as they go out of scope, also when starting one fails.
        std::vector<std::jthread> threads;
        threads.reserve(count - 1);
        for (std::size_t k = 1; k < count; ++k) threads.emplace_back(guarded, k);
        guarded(0);
    }
    for (const std::exception_ptr& failure : failures) {
        if (failure) std::rethrow_exception(failure);
    }
}

}  // namespace lullwick
