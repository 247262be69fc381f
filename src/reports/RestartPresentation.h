#pragma once

#include <optional>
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

// The card that carries the action of reading the last shutdown's stall, as the
// analysis's words name its source.
bool isStallCard(const RestartAnalysis& analysis, const RestartFinding& finding);
// The decoded line to show under that card: absent when there is none, or when the card
// says the same already (a record that only tells whether it could be read).
std::optional<std::string> decodedLine(const RestartAnalysis& analysis);

}  // namespace lullwick::restartpresentation
