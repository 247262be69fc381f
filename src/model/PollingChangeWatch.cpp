#include "model/PollingChangeWatch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>

namespace lullwick {

using Clock = std::chrono::steady_clock;

PollingChangeWatch::PollingChangeWatch(std::chrono::milliseconds interval)
    : m_interval(interval), m_next(Clock::now() + interval) {
    if (::pipe(m_wake) != 0) {
        m_wake[0] = m_wake[1] = -1;
        return;
    }
    for (int fd : m_wake) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
}

PollingChangeWatch::~PollingChangeWatch() {
    for (int fd : m_wake) {
        if (fd >= 0) ::close(fd);
    }
}

ChangeWatch::Outcome PollingChangeWatch::waitForChange(std::chrono::milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    for (;;) {
        if (m_interrupted.load()) return Outcome::interrupted;
        const Clock::time_point now = Clock::now();
        if (now >= m_next) {
            m_next = now + m_interval;
            return Outcome::changed;
        }
        if (now >= deadline) return Outcome::quiet;
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(std::min(deadline, m_next) - now);
        pollfd wake{m_wake[0], POLLIN, 0};
        ::poll(&wake, m_wake[0] >= 0 ? 1 : 0, static_cast<int>(std::min<long long>(wait.count() + 1, 60000)));
    }
}

void PollingChangeWatch::interrupt() noexcept {
    m_interrupted.store(true);
    if (m_wake[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &byte, 1);
    }
}

}  // namespace lullwick
