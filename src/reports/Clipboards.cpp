#include "reports/Clipboards.h"

#include <string>
#include <vector>

#include "mac/ProcessCatalog.h"
#include "linux/LinuxWords.h"
#include "base/Text.h"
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

// A Linux reading also names its verdict, the helpers it set apart and its sources.
std::string linuxText(const AssertionsSnapshot& snapshot, const LocaleSettings& locale) {
    std::vector<std::string> lines;
    lines.emplace_back("Lullwick—Summary");
    lines.push_back("Captured " + formatCompleteDateStandardTime(snapshot.capturedAt, locale));
    lines.push_back(summary::headline(snapshot).text);
    lines.emplace_back();

    const auto blockersByKind = snapshot.blockerEntriesByKind();
    for (SleepKind kind : allSleepKinds) {
        lines.emplace_back(rawValue(kind));
        const std::vector<const Assertion*>& blockers = blockersByKind[static_cast<std::size_t>(kind)];
        if (blockers.empty()) lines.emplace_back("  (not blocked)");
        for (const Assertion* assertion : blockers) appendHolderRow(lines, *assertion);
        lines.emplace_back();
    }
    const std::vector<const Assertion*> others = snapshot.nonBlockingEntries();
    if (!others.empty()) {
        lines.emplace_back(linuxwords::kReportExpected);
        for (const Assertion* assertion : others) appendHolderRow(lines, *assertion);
        lines.emplace_back();
    }
    lines.emplace_back(linuxwords::kReportSources);
    for (const std::string& line : snapshot.sourceLines) lines.push_back("  " + line);
    lines.emplace_back();
    return text::join(lines, "\n");
}

// One row of a kind, from its line feed on.
void appendRow(std::string& out, const Assertion& assertion, const ResolvedNames& names) {
    const summary::RowLookup lookup = summary::lookUp(assertion, names);
    out += "\n  • ";
    summary::appendRowTitle(out, assertion, lookup);
    out += "  (held ";
    out += assertion.timeHeld();
    out += ")\n    ";
    summary::appendProcessLine(out, assertion);
    const std::size_t beforeCreatedFor = out.size();
    out += "\n    ";
    if (!summary::appendCreatedForLine(out, assertion, lookup)) out.resize(beforeCreatedFor);
    // Only the holder's own entry gives the call to action, even when the created-for
    // process supplied the title.
    if (lookup.holderInfo && lookup.holderInfo->callToAction) {
        out += "\n    ";
        out += *lookup.holderInfo->callToAction;
    }
}

// The report is written into one buffer handed on in large pieces: a piece per field
// would cost a call through the sink (and a write) for every few bytes.
constexpr std::size_t kPiece = 64 * 1024;

void appendRows(std::string& out, const std::vector<const Assertion*>& rows, const ResolvedNames& names,
                const TextSink& sink) {
    for (const Assertion* assertion : rows) {
        appendRow(out, *assertion, names);
        if (out.size() >= kPiece) {
            sink(out);
            out.clear();
        }
    }
}

}  // namespace

void write(const AssertionsSnapshot& snapshot, const ResolvedNames& resolvedNames, const LocaleSettings& locale,
           const TextSink& sink) {
    if (snapshot.origin == ReadingOrigin::linuxDesktop) {
        sink(linuxText(snapshot, locale));
        return;
    }
    std::string out;
    out.reserve(kPiece + 4096);

    // Lines are separated by a line feed, with none after the last.
    out += "Lullwick—Summary\nCaptured ";
    out += formatCompleteDateStandardTime(snapshot.capturedAt, locale);
    out += '\n';

    // Always the base order: the screen's ordering preference does not reach the report.
    const auto blockersByKind = snapshot.blockerEntriesByKind();
    for (SleepKind kind : allSleepKinds) {
        out += '\n';
        out += rawValue(kind);
        const std::vector<const Assertion*>& blockers = blockersByKind[static_cast<std::size_t>(kind)];
        if (blockers.empty()) out += "\n  (not blocked)";
        appendRows(out, blockers, resolvedNames, sink);
        out += '\n';
    }
    sink(out);
}

std::string text(const std::optional<AssertionsSnapshot>& snapshot, const ResolvedNames& resolvedNames,
                 const LocaleSettings& locale) {
    if (!snapshot) return "(no snapshot)";
    std::string out;
    write(*snapshot, resolvedNames, locale, [&out](std::string_view piece) { out += piece; });
    return out;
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
        if (restartpresentation::isStallCard(*analysis, finding) && analysis->decodedStallProcess) {
            // On Linux the line is the previous shutdown's status, whole.
            if (analysis->origin == ReadingOrigin::linuxDesktop) {
                lines.push_back("  " + *analysis->decodedStallProcess);
            } else {
                lines.push_back("  Hung process: " + *analysis->decodedStallProcess);
            }
        }
        lines.emplace_back();
    }
    return text::join(lines, "\n");
}

}  // namespace RestartClipboard

namespace DetailsClipboard {

void write(const AssertionsSnapshot* snapshot, std::string_view settingsRaw, const TextSink& sink) {
    if (snapshot && snapshot->origin == ReadingOrigin::linuxDesktop) {
        // Every block the Details tab shows, in its order; the settings are among them.
        bool first = true;
        for (const RawSection& section : snapshot->rawSections) {
            if (!first) sink("\n");
            first = false;
            sink("=== ");
            sink(section.heading);
            sink(" ===\n");
            sink(section.text.empty() ? std::string_view("(no output)\n") : std::string_view(section.text));
            if (!section.text.empty() && section.text.back() != '\n') sink("\n");
        }
        return;
    }
    sink("=== pmset -g assertions ===\n");
    // An empty listing is copied as it is; only a missing one gets the placeholder.
    if (snapshot) {
        const std::string_view raw = snapshot->rawOutput();
        sink(raw);
        if (!raw.empty() && raw.back() != '\n') sink("\n");
    } else {
        sink("(no output)\n");
    }
    sink("\n=== pmset -g ===\n");
    if (settingsRaw.empty()) {
        sink("(no output)\n");
    } else {
        sink(settingsRaw);
    }
}

std::string text(const std::optional<AssertionsSnapshot>& snapshot, std::string_view settingsRaw) {
    std::string result;
    // Sized once: the listings can be large.
    result.reserve(64 + (snapshot ? snapshot->rawOutput().size() : 0) + settingsRaw.size());
    write(snapshot ? &*snapshot : nullptr, settingsRaw, [&result](std::string_view piece) { result += piece; });
    return result;
}

}  // namespace DetailsClipboard

}  // namespace lullwick
