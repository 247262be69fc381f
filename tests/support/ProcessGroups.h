#pragma once

// Which processes of a process group still run, as ps lists them (the same on Linux and
// macOS): for tests that check a runner or a clean-up ended everything a tool started.

#include <stdio.h>
#include <sys/types.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace lullwick::testing {

// Processes of a group that still run. Zombies count as gone: a grandchild handed to a
// parent that never reaps (as in some containers) stays one for good.
inline std::vector<pid_t> runningMembersOf(pid_t group) {
    std::vector<pid_t> members;
    // "PID PGID STATE" for every process; the state's first letter is Z for a zombie.
    FILE* ps = ::popen("/bin/ps -A -o pid= -o pgid= -o stat=", "r");
    if (ps == nullptr) return {-1};
    std::string listing;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, ps)) > 0;) listing.append(buffer, n);
    // ps failing would read as "nothing runs": say something runs instead.
    if (::pclose(ps) != 0) return {-1};
    std::istringstream lines(listing);
    long pid = 0;
    long pgid = 0;
    std::string state;
    while (lines >> pid >> pgid >> state) {
        if (pgid == group && state[0] != 'Z' && state[0] != 'X') members.push_back(static_cast<pid_t>(pid));
    }
    return members;
}

// True once no process of the group runs any more, waiting up to two seconds: killing
// is asynchronous for processes that are not our children.
inline bool processGroupEnds(pid_t group) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    do {
        if (runningMembersOf(group).empty()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

}  // namespace lullwick::testing
