// Decodes one stall report the way lullwick-report does (the same signal handling,
// the same service), with spindump stood in for by a /bin/sh script, so that the
// tests can interrupt a decode in a process of its own.
// Usage: lullwick-decode-probe TEMPORARY_DIR SPINDUMP_SCRIPT REPORT
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/ProcessRunner.h"
#include "base/SignalCleanup.h"
#include "mac/RestartBlockerService.h"

namespace {

using namespace lullwick;

class StandInSpindump final : public ProcessRunner {
public:
    explicit StandInSpindump(std::string script) : m_script(std::move(script)) {}

    ProcessResult run(const std::string& executable, const std::vector<std::string>& arguments) override {
        return runWithOptions(executable, arguments, RunOptions{});
    }

protected:
    ProcessResult runWithOptions(const std::string& executable, const std::vector<std::string>& arguments,
                                 const RunOptions& options) override {
        if (executable != RestartBlockerService::spindumpPath) {
            ProcessResult missing;
            missing.launchError = "No such file or directory";
            return missing;
        }
        std::vector<std::string> shell{m_script};
        shell.insert(shell.end(), arguments.begin(), arguments.end());
        return m_real.run("/bin/sh", shell, options);
    }

private:
    std::string m_script;
    PosixProcessRunner m_real;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: lullwick-decode-probe TEMPORARY_DIR SPINDUMP_SCRIPT REPORT\n", stderr);
        return 2;
    }
    signalcleanup::installHandlers();
    const RestartBlockerService service(RestartBlockerService::Options{
        std::make_shared<StandInSpindump>(argv[2]), std::string(argv[1]) + "/no-reports", argv[1], {}});
    const auto culprit = service.decodeStallReport(argv[3]);
    std::printf("%s\n", culprit ? culprit->c_str() : "(none)");
    return 0;
}
