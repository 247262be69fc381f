#pragma once

#include <string>
#include <string_view>

#include "model/RestartTypes.h"

// Verdict and severity wording shared by the Restart screen and its text report.
namespace lullwick::restartpresentation {

enum class VerdictLevel { likelyCause, worthChecking, nothingFound };

struct Verdict {
    VerdictLevel level = VerdictLevel::nothingFound;
    std::string text;
};

Verdict verdict(const RestartAnalysis& analysis);
// "Likely", "Possible", "For reference".
std::string_view severityWord(RestartSeverity severity);

inline constexpr std::string_view kStallSource = "Shutdown stall report";
// The card that carries the stall report's action: the stall report on macOS, the
// previous shutdown's record on Linux.
bool isStallCard(const RestartAnalysis& analysis, const RestartFinding& finding);
inline constexpr std::string_view kDecodeFailedMessage =
    "Couldn’t decode automatically. Click “Reveal report” and open it in Console, or run "
    "spindump on it from Terminal with sudo.";

}  // namespace lullwick::restartpresentation
