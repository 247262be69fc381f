#include "platform/SideBySide.h"

#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

namespace lullwick {

namespace {

// The CPUs this process may run on: a process held to some of them (taskset, a
// container's cpuset) gains nothing from threads beyond those, and pays for switching.
unsigned usableCPUs() {
#ifdef __linux__
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        const int count = CPU_COUNT(&allowed);
        if (count > 0) return static_cast<unsigned>(count);
    }
#endif
    return std::thread::hardware_concurrency();
}

}  // namespace

unsigned sideBySideWidth(unsigned most) {
    // Asked once: finding out takes a system call.
    static const unsigned usable = usableCPUs();
    return std::clamp(usable, 1u, std::max(most, 1u));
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
