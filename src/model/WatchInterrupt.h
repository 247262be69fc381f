#pragma once

#include <atomic>

namespace lullwick {

// How a ChangeWatch's wait is ended from another thread or a signal handler: a flag and
// a pipe whose read end the wait polls beside its own descriptors.
class WatchInterrupt {
public:
    WatchInterrupt();
    ~WatchInterrupt();
    WatchInterrupt(const WatchInterrupt&) = delete;
    WatchInterrupt& operator=(const WatchInterrupt&) = delete;

    // Async-signal-safe: an atomic store and one write.
    void interrupt() noexcept;
    bool interrupted() const { return m_interrupted.load(); }
    // The descriptor that becomes readable on an interrupt; -1 if no pipe could be made
    // (then a wait only sees the flag when it wakes by itself).
    int fd() const { return m_pipe[0]; }
    // Empties the pipe after a wake.
    void drain() const;

private:
    int m_pipe[2] = {-1, -1};
    std::atomic<bool> m_interrupted{false};
};

}  // namespace lullwick
