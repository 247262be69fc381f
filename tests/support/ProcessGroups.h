#pragma once

// Which processes of a process group still run, from /proc: for tests that check a
// runner or a clean-up ended everything a tool started.

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace lullwick::testing {

// /proc/PID/stat, or nothing when the process is gone: one that exits while it is read
// fails the read with ESRCH, which a C++ stream reader would throw on.
inline std::string procStat(const std::filesystem::path& processDir) {
    const int fd = ::open((processDir / "stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text;
    char buffer[1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            if (n < 0) text.clear();
            break;
        }
    }
    ::close(fd);
    return text;
}

// Processes of a group that still run. Zombies count as gone: a grandchild handed to a
// parent that never reaps (as in some containers) stays one for good.
inline std::vector<pid_t> runningMembersOf(pid_t group) {
    namespace fs = std::filesystem;
    std::vector<pid_t> members;
    std::error_code error;
    for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = procStat(it->path());
        // "pid (comm) state ppid pgrp ...": comm may hold spaces and parentheses.
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(stat.substr(close + 1));
        char state = 0;
        long parent = 0;
        long pgrp = 0;
        if (!(fields >> state >> parent >> pgrp)) continue;
        if (pgrp == group && state != 'Z' && state != 'X') members.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return members;
}

// True once no process of the group runs any more, waiting up to two seconds: killing
// is asynchronous for processes that are not our children.
inline bool processGroupEnds(pid_t group) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (runningMembersOf(group).empty()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace lullwick::testing
