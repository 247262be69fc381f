#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Assertion.h"
#include "base/ProcessRunner.h"
#include "model/RestartTypes.h"

namespace lullwick {

// Gathers restart evidence and ranks it. Synchronous; the restart model runs it on a
// serial executor of its own.
class RestartBlockerService {
public:
    static constexpr const char* defaultReportsDir = "/Library/Logs/DiagnosticReports";
    static constexpr const char* logPath = "/usr/bin/log";
    static constexpr const char* spindumpPath = "/usr/bin/spindump";
    // Past these the evidence counts as absent; spindump's symbolication can be slow.
    static constexpr std::chrono::seconds logTimeLimit{60};
    static constexpr std::chrono::seconds spindumpTimeLimit{180};

    struct Options {
        std::shared_ptr<ProcessRunner> runner;  // null: the real runner
        std::string reportsDir;                 // empty: defaultReportsDir
        std::string temporaryDirectory;         // empty: the user's temporary directory
        std::function<Timestamp()> clock;       // empty: the system clock
    };

    RestartBlockerService();
    explicit RestartBlockerService(Options options);

    const std::string& reportsDir() const { return m_reportsDir; }
    static const std::array<std::string_view, 10>& cancelKeywords();
    static const std::array<std::string_view, 3>& applicationMarkers();

    RestartAnalysis analyze(const std::optional<AssertionsSnapshot>& assertions,
                            const std::vector<RunningAppInfo>& runningApps) const;
    std::optional<std::string> decodeStallReport(const std::string& path) const;

    // The analysis steps, public so that each can be tested on its own.
    std::vector<RestartFinding> updateFindings(const std::optional<AssertionsSnapshot>& snapshot) const;
    std::optional<std::string> runLogShow() const;
    std::vector<RestartFinding> loginwindowFindings() const;
    std::optional<std::string> mostRecentStallReport() const;
    RestartFinding stallFinding(const std::string& path) const;
    std::vector<RestartFinding> runningAppFindings(const std::vector<RunningAppInfo>& apps) const;

    // The loginwindow finding for the text of `log show`, if any line qualifies.
    static std::vector<RestartFinding> loginwindowFindingsFromLog(std::string_view log);
    static std::optional<std::string> dateFromStallFilename(std::string_view fileName);
    static std::optional<std::string> extractCulprit(std::string_view decodedReport);
    // "lullwick-stall-" + number + ".txt" for this report path.
    static std::string stallOutputFileName(const std::string& reportPath);

private:
    std::shared_ptr<ProcessRunner> m_runner;
    std::string m_reportsDir;
    std::string m_temporaryDirectory;
    std::function<Timestamp()> m_clock;
};

}  // namespace lullwick
