#include "reports/Clipboards.h"

#include <string>
#include <vector>

#include "assertions/ProcessCatalog.h"
#include "platform/Text.h"
#include "reports/RestartPresentation.h"
#include "reports/SummaryRules.h"

namespace lullwick {

namespace SummaryClipboard {

std::string text(const std::optional<AssertionsSnapshot>& snapshot, const ResolvedNames& resolvedNames,
                 const LocaleSettings& locale) {
    if (!snapshot) return "(no snapshot)";

    std::vector<std::string> lines;
    lines.emplace_back("Lullwick—Summary");
    lines.push_back("Captured " + formatCompleteDateStandardTime(snapshot->capturedAt, locale));
    lines.emplace_back();

    // Always the base order: the screen's ordering preference does not reach the report.
    for (SleepKind kind : allSleepKinds) {
        lines.emplace_back(rawValue(kind));
        const std::vector<Assertion> blockers = snapshot->blockers(kind);
        if (blockers.empty()) lines.emplace_back("  (not blocked)");
        for (const Assertion& assertion : blockers) {
            lines.push_back("  • " + summary::rowTitle(assertion, resolvedNames) + "  (held " +
                            assertion.timeHeld + ")");
            lines.push_back("    " + summary::processLine(assertion));
            if (auto createdFor = summary::createdForLine(assertion, resolvedNames)) {
                lines.push_back("    " + *createdFor);
            }
            // Only the holder's own entry gives the call to action, even when the
            // created-for process supplied the title.
            if (auto info = ProcessCatalog::info(assertion.processName); info && info->callToAction) {
                lines.push_back("    " + *info->callToAction);
            }
        }
        lines.emplace_back();
    }
    return text::join(lines, "\n");
}

}  // namespace SummaryClipboard

namespace RestartClipboard {

std::string text(const std::optional<RestartAnalysis>& analysis, const LocaleSettings& locale) {
    if (!analysis) return "(no analysis yet — click Analyze)";

    std::vector<std::string> lines;
    lines.emplace_back("Lullwick — Restart analysis");
    lines.push_back("Checked " + formatCompleteDateStandardTime(analysis->ranAt, locale));
    lines.emplace_back();
    lines.push_back(restartpresentation::verdict(*analysis).text);
    lines.emplace_back();

    for (const RestartFinding& finding : analysis->findings) {
        lines.push_back("[" + std::string(restartpresentation::severityWord(finding.severity)) + "] " +
                        finding.title);
        lines.push_back("  Source: " + finding.source);
        for (std::string_view piece : text::splitLines(finding.detail)) {
            lines.push_back("  " + std::string(piece));
        }
        if (finding.advice) lines.push_back("  → " + *finding.advice);
        if (finding.source == restartpresentation::kStallSource && analysis->decodedStallProcess) {
            lines.push_back("  Hung process: " + *analysis->decodedStallProcess);
        }
        lines.emplace_back();
    }
    return text::join(lines, "\n");
}

}  // namespace RestartClipboard

namespace DetailsClipboard {

std::string text(const std::optional<AssertionsSnapshot>& snapshot, std::string_view settingsRaw) {
    std::string result = "=== pmset -g assertions ===\n";
    // An empty listing is copied as it is; only a missing one gets the placeholder.
    if (snapshot) {
        result += snapshot->rawOutput;
    } else {
        result += "(no output)\n";
    }
    if (result.back() != '\n') result += '\n';
    result += "\n=== pmset -g ===\n";
    if (settingsRaw.empty()) {
        result += "(no output)\n";
    } else {
        result += settingsRaw;
    }
    return result;
}

}  // namespace DetailsClipboard

}  // namespace lullwick
