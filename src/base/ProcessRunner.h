#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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
    // Set when the run was ended at its time limit: that limit. Such a run has no exit
    // status of its own (-1) and no output: what it printed so far is dropped.
    std::optional<std::chrono::milliseconds> timedOutAfter = std::nullopt;

    bool launched() const { return !launchError.has_value(); }
    bool timedOut() const { return timedOutAfter.has_value(); }
};

struct RunOptions {
    // Measured from the start. On expiry the child's whole process group is killed
    // and reaped and the pipes are closed, even if a grandchild still holds one.
    std::optional<std::chrono::milliseconds> timeLimit;
    // When set, standard output is handed over in pieces as it arrives instead of
    // being collected in the result. An exception thrown from it ends the run (the
    // child is killed and reaped) and goes on to the caller.
    std::function<void(std::string_view)> onStandardOutput;
};

// Runs an executable with an argument vector: no shell, stdin and environment
// inherited, both output pipes drained completely. Services take it through this
// interface so their tests can script the answers.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    virtual ProcessResult run(const std::string& executable,
                              const std::vector<std::string>& arguments) = 0;
    ProcessResult run(const std::string& executable, const std::vector<std::string>& arguments,
                      const RunOptions& options) {
        return runWithOptions(executable, arguments, options);
    }

protected:
    // A runner that answers at once needs no limit: by default this is the
    // two-argument run, its output handed to onStandardOutput in one piece.
    virtual ProcessResult runWithOptions(const std::string& executable,
                                         const std::vector<std::string>& arguments,
                                         const RunOptions& options);
};

// posix_spawn into a process group of its own, close-on-exec pipes, one poll loop
// over both of them; the child starts with only its three standard streams open.
class PosixProcessRunner final : public ProcessRunner {
public:
    using ProcessRunner::run;
    ProcessResult run(const std::string& executable,
                      const std::vector<std::string>& arguments) override;

protected:
    ProcessResult runWithOptions(const std::string& executable,
                                 const std::vector<std::string>& arguments,
                                 const RunOptions& options) override;
};

std::shared_ptr<ProcessRunner> defaultProcessRunner();

// "pmset didn't finish within 20 seconds.": the tool's name and its limit in whole
// seconds, rounded up.
std::string didNotFinishText(std::string_view toolName, std::chrono::milliseconds limit);

}  // namespace lullwick
