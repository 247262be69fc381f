#pragma once

#include <memory>
#include <string>

#include "linux/LinuxDesktopReader.h"
#include "linux/PackageLocks.h"
#include "linux/ShutdownJournal.h"
#include "base/ProcessRunner.h"
#include "model/RestartSource.h"

namespace lullwick {

// What Linux records about a coming restart: logind's shutdown locks and sessions and
// GNOME's logout inhibitors (over the buses), the package manager's lock holder, the
// update and reboot-required files, and on request the previous boot's shutdown.
class LinuxRestartSource final : public RestartSource {
public:
    struct Options {
        linuxbus::ReaderOptions reader;
        linuxrestart::PackageLockPaths packageLocks;
        std::string filesRoot = "/";             // where /system-update, /run/reboot-required… are read
        linuxrestart::JournalQuery journal;      // the loginName is filled in when empty
        std::shared_ptr<ProcessRunner> runner;   // null: the real runner
        // Whether the journal can be read is checked at each analysis with a read this short.
        std::chrono::milliseconds probeTimeLimit{std::chrono::seconds(10)};
    };

    LinuxRestartSource();
    explicit LinuxRestartSource(Options options);

    const Words& words() const override;
    // The restart evidence is read whole in analyze.
    std::optional<AssertionsSnapshot> readListing() const override { return std::nullopt; }
    RestartAnalysis analyze(const std::optional<AssertionsSnapshot>& listing,
                            const std::vector<RunningAppInfo>& runningApps) const override;
    RestartAnalysis readPreviousShutdown(const RestartAnalysis& analysis) const override;
    // The journal is read whenever asked: the card says what it could not read.
    bool canReadPreviousShutdown(const RestartAnalysis&) const override { return true; }

private:
    Options m_options;
    linuxbus::LinuxDesktopReader m_reader;
};

}  // namespace lullwick
