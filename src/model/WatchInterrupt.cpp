/*
 * Pairs a lasting flag with a pipe that wakes a poll; drain empties the pipe but leaves the flag
 * set, so later waits end too.
 */
#include "model/WatchInterrupt.h"

#include <fcntl.h>
#include <unistd.h>

#include "base/spawn/ChildSetup.h"

namespace lullwick {

WatchInterrupt::WatchInterrupt() {
    if (spawn::openCloseOnExecPipe(m_pipe) != 0) {
        m_pipe[0] = m_pipe[1] = -1;
        return;
    }
    // Non-blocking on both ends: interrupt can't hang on a full pipe, and drain's loop ends once
    // the pipe is empty.
    for (int fd : m_pipe) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

WatchInterrupt::~WatchInterrupt() {
    for (int fd : m_pipe) {
        if (fd >= 0) ::close(fd);
    }
}

void WatchInterrupt::interrupt() noexcept {
    m_interrupted.store(true);
    if (m_pipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_pipe[1], &byte, 1);
    }
}

void WatchInterrupt::drain() const {
    if (m_pipe[0] < 0) return;
    char drained[64];
    while (::read(m_pipe[0], drained, sizeof drained) > 0) {
    }
}

}  // namespace lullwick
