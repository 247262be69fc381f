#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lullwick {

// What one run of a child process gave back.
struct ProcessResult {
    // Set when the child could not be started: the OS's own message (strerror).
    std::optional<std::string> launchError;
    // Exit status; a child killed by a signal reports the signal number (non-zero).
    int exitStatus = 0;
    std::string standardOutput;  // raw bytes
    std::string standardError;   // raw bytes

    bool launched() const { return !launchError.has_value(); }
};

// Runs an executable with an argument vector: no shell, stdin and environment
// inherited, both output pipes drained completely. Services take it through this
// interface so their tests can script the answers.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    virtual ProcessResult run(const std::string& executable,
                              const std::vector<std::string>& arguments) = 0;
};

// posix_spawn with O_CLOEXEC pipes and one poll loop over both of them.
class PosixProcessRunner final : public ProcessRunner {
public:
    ProcessResult run(const std::string& executable,
                      const std::vector<std::string>& arguments) override;
};

std::shared_ptr<ProcessRunner> defaultProcessRunner();

}  // namespace lullwick
