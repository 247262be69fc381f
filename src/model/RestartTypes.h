#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/Assertion.h"
#include "base/Types.h"
#include "base/Uuid.h"

namespace lullwick {

// Ordered by raw value, so the built-in comparisons rank info < possible < likely.
enum class RestartSeverity : int { info = 1, possible = 2, likely = 3 };

inline int rawValue(RestartSeverity s) { return static_cast<int>(s); }
// Accepts exactly 1, 2 and 3.
std::optional<RestartSeverity> restartSeverityFromRawValue(int raw);

struct RestartFinding {
    Uuid id;
    RestartSeverity severity = RestartSeverity::info;
    std::string source;
    std::string title;
    std::string detail;
    std::optional<std::string> advice;

    // A finding with a freshly drawn id.
    static RestartFinding make(RestartSeverity severity, std::string source, std::string title,
                               std::string detail, std::optional<std::string> advice);

    bool operator==(const RestartFinding&) const = default;
};

// Highest severity first; findings of one severity keep their order.
void rankBySeverity(std::vector<RestartFinding>& findings);

struct RestartAnalysis {
    Timestamp ranAt;
    std::vector<RestartFinding> findings;  // ranked, highest severity first
    std::optional<std::string> stallReportPath;
    std::optional<std::string> decodedStallProcess;
    // Some evidence could not be read (no bus, no permission), so finding nothing is no
    // all-clear.
    bool someEvidenceUnseen = false;
    // The words that explain it: its platform's, set by the source that made it.
    const Words* words = nullptr;

    std::vector<RestartFinding> likelyFindings() const;
    std::vector<RestartFinding> possibleFindings() const;
};

struct RunningAppInfo {
    std::string name;
    std::optional<std::string> bundleID;
    Pid pid = 0;

    bool operator==(const RunningAppInfo&) const = default;
};

}  // namespace lullwick
