#include "reports/Clipboards.h"

#include <string>
#include <vector>

#include "assertions/ProcessCatalog.h"
#include "linuxdesktop/LinuxWords.h"
#include "platform/Text.h"
#include "reports/RestartPresentation.h"
#include "reports/SummaryRules.h"

namespace lullwick {

namespace SummaryClipboard {

namespace {

// A Linux row: no held time (the services keep none) and its own texts.
void appendHolderRow(std::vector<std::string>& lines, const Assertion& assertion) {
    const HolderFacts& holder = *assertion.holder;
    lines.push_back("  • " + holder.title);
    lines.push_back("    " + summary::processLine(assertion));
    if (holder.note) lines.push_back("    " + *holder.note);
    if (holder.callToAction) lines.push_back("    " + *holder.callToAction);
}

std::string linuxText(const AssertionsSnapshot& snapshot, const LocaleSettings& locale) {
    std::vector<std::string> lines;
    lines.emplace_back("Lullwick—Summary");
    lines.push_back("Captured " + formatCompleteDateStandardTime(snapshot.capturedAt, locale));
    lines.push_back(summary::headline(snapshot).text);
    lines.emplace_back();

    for (SleepKind kind : allSleepKinds) {
        lines.emplace_back(rawValue(kind));
        const std::vector<Assertion> blockers = snapshot.blockers(kind);
        if (blockers.empty()) lines.emplace_back("  (not blocked)");
        for (const Assertion& assertion : blockers) appendHolderRow(lines, assertion);
        lines.emplace_back();
    }
    const std::vector<Assertion> others = snapshot.nonBlockingAssertions();
    if (!others.empty()) {
        lines.emplace_back(linuxwords::kReportExpected);
        for (const Assertion& assertion : others) appendHolderRow(lines, assertion);
        lines.emplace_back();
    }
    lines.emplace_back(linuxwords::kReportSources);
    for (const std::string& line : snapshot.sourceLines) lines.push_back("  " + line);
    lines.emplace_back();
    return text::join(lines, "\n");
}

}  // namespace

std::string text(const std::optional<AssertionsSnapshot>& snapshot, const ResolvedNames& resolvedNames,
                 const LocaleSettings& locale) {
    if (!snapshot) return "(no snapshot)";
    if (snapshot->origin == ReadingOrigin::linuxDesktop) return linuxText(*snapshot, locale);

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
    if (snapshot && snapshot->origin == ReadingOrigin::linuxDesktop) {
        // Every block the Details tab shows, in its order; the settings are among them.
        std::string result;
        for (const RawSection& section : snapshot->rawSections) {
            if (!result.empty()) result += '\n';
            result += "=== " + section.heading + " ===\n";
            result += section.text.empty() ? std::string("(no output)\n") : section.text;
            if (result.back() != '\n') result += '\n';
        }
        return result;
    }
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
