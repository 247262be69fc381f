#pragma once

// Scripted child processes and throw-away directories for the restart tests.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "base/ProcessRunner.h"
#include "mac/RestartBlockerService.h"
#include "../support/ProcessGroups.h"
#include "../support/TempDir.h"

namespace lullwick::testing {

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct RunnerCall {
    std::string executable;
    std::vector<std::string> arguments;
    // For spindump: the permission bits of the output file's folder when it ran
    // (absent when the folder did not exist).
    std::optional<unsigned> outputFolderMode;
    std::optional<std::chrono::milliseconds> timeLimit = std::nullopt;
};

// Answers each executable with a scripted result; an executable without an answer
// cannot be started. When a stand-in script is set, a call of spindump really runs
// that /bin/sh script with spindump's arguments, so it writes its report the way the
// tool would.
class ScriptedRunner final : public ProcessRunner {
public:
    std::map<std::string, ProcessResult> answers;
    std::optional<std::string> spindumpStandIn;  // path of a /bin/sh script
    // The stand-in runs under this limit instead of the one asked for, so a tool that
    // never finishes can be tried without waiting the real limit out.
    std::optional<std::chrono::milliseconds> standInTimeLimit;
    std::vector<RunnerCall> calls;

    ProcessResult run(const std::string& executable,
                      const std::vector<std::string>& arguments) override {
        return runWithOptions(executable, arguments, RunOptions{});
    }

protected:
    ProcessResult runWithOptions(const std::string& executable, const std::vector<std::string>& arguments,
                                 const RunOptions& options) override {
        RunnerCall call{executable, arguments, std::nullopt, options.timeLimit};
        if (executable == RestartBlockerService::spindumpPath && arguments.size() == 5) {
            struct stat info {};
            const std::string folder = std::filesystem::path(arguments[3]).parent_path().string();
            if (::stat(folder.c_str(), &info) == 0) call.outputFolderMode = info.st_mode & 07777;
        }
        calls.push_back(call);

        if (executable == RestartBlockerService::spindumpPath && spindumpStandIn) {
            std::vector<std::string> shellArguments{*spindumpStandIn};
            shellArguments.insert(shellArguments.end(), arguments.begin(), arguments.end());
            RunOptions standIn = options;
            if (standInTimeLimit) standIn.timeLimit = standInTimeLimit;
            return PosixProcessRunner().run("/bin/sh", shellArguments, standIn);
        }
        if (auto it = answers.find(executable); it != answers.end()) return it->second;
        ProcessResult missing;
        missing.launchError = "No such file or directory";
        return missing;
    }
};

inline ProcessResult exited(int status, std::string output) {
    ProcessResult result;
    result.exitStatus = status;
    result.standardOutput = std::move(output);
    return result;
}

}  // namespace lullwick::testing
