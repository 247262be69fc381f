#include "reports/RestartPresentation.h"

namespace lullwick::restartpresentation {

Verdict verdict(const RestartAnalysis& analysis) {
    // Findings for reference never change the verdict.
    const std::size_t likely = analysis.likelyFindings().size();
    const PlatformTexts& texts = analysis.words->texts;
    if (likely > 1 && texts.verdictLikelyMany) {
        return {VerdictLevel::likelyCause, std::string(*texts.verdictLikelyMany)};
    }
    if (likely > 0) return {VerdictLevel::likelyCause, "Found a likely cause that's holding up restart."};
    if (!analysis.possibleFindings().empty()) {
        return {VerdictLevel::worthChecking,
                "Nothing is conclusively blocking restart, but here are the things worth checking."};
    }
    // What could not be read may hide a blocker: no all-clear then, where the platform's
    // evidence can be incomplete at all.
    if (analysis.someEvidenceUnseen && texts.verdictIncomplete) {
        return {VerdictLevel::worthChecking, std::string(*texts.verdictIncomplete)};
    }
    return {VerdictLevel::nothingFound,
            "No obvious restart blocker found. If restart still hangs, it's most likely an app with an "
            "unsaved document."};
}

bool isStallCard(const RestartAnalysis& analysis, const RestartFinding& finding) {
    return finding.source == analysis.words->texts.decodeCardSource;
}

std::optional<std::string> decodedLine(const RestartAnalysis& analysis) {
    if (!analysis.decodedStallProcess) return std::nullopt;
    for (const RestartFinding& finding : analysis.findings) {
        if (isStallCard(analysis, finding) && finding.detail == *analysis.decodedStallProcess) return std::nullopt;
    }
    return analysis.decodedStallProcess;
}

std::string_view severityWord(RestartSeverity severity) {
    switch (severity) {
        case RestartSeverity::likely:
            return "Likely";
        case RestartSeverity::possible:
            return "Possible";
        case RestartSeverity::info:
            return "For reference";
    }
    return "For reference";
}

}  // namespace lullwick::restartpresentation
