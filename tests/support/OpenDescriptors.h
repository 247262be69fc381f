#pragma once

// How many descriptors this process has open, found by asking for each one's flags:
// works alike on Linux and macOS, with no /proc.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>

namespace lullwick::testing {

inline std::size_t openDescriptorCount() {
    const long limit = std::min(::sysconf(_SC_OPEN_MAX), 65536L);
    std::size_t open = 0;
    for (int fd = 0; fd < limit; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1) ++open;
    }
    return open;
}

}  // namespace lullwick::testing
