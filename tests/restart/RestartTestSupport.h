#pragma once

// Scripted child processes and throw-away directories for the restart tests.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/ProcessRunner.h"
#include "restart/RestartBlockerService.h"

namespace lullwick::testing {

// A directory of its own for one test, removed with everything in it afterwards.
class TempDir {
public:
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                              "/lullwick-restart-test-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (::mkdtemp(buffer.data()) != nullptr) m_path = buffer.data();
    }
    ~TempDir() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

    // Names of the entries directly inside, sorted.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        std::error_code error;
        for (std::filesystem::directory_iterator it(m_path, error), end; !error && it != end;
             it.increment(error)) {
            names.push_back(it->path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string m_path;
};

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
};

// Answers each executable with a scripted result; an executable without an answer
// cannot be started. When a stand-in script is set, a call of spindump really runs
// that /bin/sh script with spindump's arguments, so it writes its report the way the
// tool would.
class ScriptedRunner final : public ProcessRunner {
public:
    std::map<std::string, ProcessResult> answers;
    std::optional<std::string> spindumpStandIn;  // path of a /bin/sh script
    std::vector<RunnerCall> calls;

    ProcessResult run(const std::string& executable,
                      const std::vector<std::string>& arguments) override {
        RunnerCall call{executable, arguments, std::nullopt};
        if (executable == RestartBlockerService::spindumpPath && arguments.size() == 5) {
            struct stat info {};
            const std::string folder = std::filesystem::path(arguments[3]).parent_path().string();
            if (::stat(folder.c_str(), &info) == 0) call.outputFolderMode = info.st_mode & 07777;
        }
        calls.push_back(call);

        if (executable == RestartBlockerService::spindumpPath && spindumpStandIn) {
            std::vector<std::string> shellArguments{*spindumpStandIn};
            shellArguments.insert(shellArguments.end(), arguments.begin(), arguments.end());
            return PosixProcessRunner().run("/bin/sh", shellArguments);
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
