#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "RealServices.h"

// How the real-service fixtures (RealServices.h) start, wait for and stop the programs
// they run: each a child of the test, found by the path Debian installs it at.
namespace lullwick::testsupport::children {

inline constexpr const char* kUnshare = "/usr/bin/unshare";
inline constexpr const char* kBusctl = "/usr/bin/busctl";
inline constexpr const char* kPython = "/usr/bin/python3";
inline constexpr const char* kXvfb = "/usr/bin/Xvfb";

using Environment = std::vector<std::pair<std::string, std::string>>;

// Each child leads a process group of its own, so that what it started (the command an
// inhibit tool holds its lock for) ends with it.
void stop(pid_t& pid);

std::string fileText(const std::filesystem::path& path);
// The file's lines that are not empty.
std::vector<std::string> linesOf(const std::filesystem::path& file);

// A child with the given environment added, its output (both streams) to `output`. A
// test that dies takes its children with it.
pid_t spawn(const std::vector<std::string>& argv, const std::filesystem::path& output,
            const Environment& environment = {});

// Runs a client tool to its end and gives what it printed.
std::string output(const std::vector<std::string>& argv, const std::filesystem::path& file,
                   const Environment& environment = {});

// Polls `check` for up to ten seconds.
template <typename Check>
bool waitUntil(Check check) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (check()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// An X display of its own, as ":N"; empty (and why in `log`) when Xvfb did not start.
std::string startXvfb(const ScratchFolder& directory, pid_t& xvfb, std::string& log);

}  // namespace lullwick::testsupport::children
