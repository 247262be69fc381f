#include "reports/Clipboards.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/Text.h"
#include "reports/ReportTexts.h"
#include "reports/RestartPresentation.h"
#include "reports/SummaryRules.h"

namespace lullwick {

namespace SummaryClipboard {

namespace {

// One row of a kind, from its line feed on.
void appendRow(std::string& out, const Assertion& assertion, const ResolvedNames& names, const Words& words) {
    const summary::RowLookup lookup = summary::lookUp(assertion, names, words);
    out += "\n  • ";
    summary::appendRowTitle(out, assertion, lookup);
    if (!assertion.timeHeld().empty()) {
        out += "  (held ";
        text::appendShown(out, assertion.timeHeld());
        out += ')';
    }
    out += "\n    ";
    summary::appendProcessLine(out, assertion);
    if (const auto reason = assertion.reasonLine()) {
        out += "\n    ";
        out += *reason;
    }
    const std::size_t beforeCreatedFor = out.size();
    out += "\n    ";
    if (!summary::appendCreatedForLine(out, assertion, lookup)) out.resize(beforeCreatedFor);
    // Only the row's own call to action, even when the created-for process supplied the
    // title.
    if (const auto action = assertion.callToAction()) {
        out += "\n    ";
        out += *action;
    }
}

// The report is written into one buffer handed on in large pieces: a piece per field
// would cost a call through the sink (and a write) for every few bytes.
constexpr std::size_t kPiece = 64 * 1024;

void appendRows(std::string& out, const std::vector<const Assertion*>& rows, const ResolvedNames& names,
                const Words& words, const TextSink& sink) {
    for (const Assertion* assertion : rows) {
        appendRow(out, *assertion, names, words);
        if (out.size() >= kPiece) {
            sink(out);
            out.clear();
        }
    }
}

}  // namespace

void write(const AssertionsSnapshot& snapshot, const ResolvedNames& resolvedNames, const LocaleSettings& locale,
           const TextSink& sink) {
    const Words& words = *snapshot.words;
    std::string out;
    out.reserve(kPiece + 4096);

    out += "Lullwick—Summary\n";
    text::appendFilled(out, reporttexts::kCaptured,
                       {{"time", formatCompleteDateStandardTime(snapshot.capturedAt, locale)}});
    out += '\n';
    if (words.options.summaryReportHeadline) {
        out += summary::headline(snapshot).text;
        out += '\n';
    }

    // Always the base order: the screen's ordering preference does not reach the report.
    const auto blockersByKind = snapshot.blockerEntriesByKind();
    for (SleepKind kind : allSleepKinds) {
        out += '\n';
        out += kindTitle(kind);
        const std::vector<const Assertion*>& blockers = blockersByKind[static_cast<std::size_t>(kind)];
        if (blockers.empty()) out += "\n  (not blocked)";
        appendRows(out, blockers, resolvedNames, words, sink);
        out += '\n';
    }
    if (const auto heading = words.texts.reportOthersHeading) {
        const std::vector<const Assertion*> others = snapshot.nonBlockingEntries();
        if (!others.empty()) {
            out += '\n';
            out += *heading;
            appendRows(out, others, resolvedNames, words, sink);
            out += '\n';
        }
    }
    if (const auto heading = words.texts.reportSourcesHeading) {
        out += '\n';
        out += *heading;
        for (const std::string& line : snapshot.sourceLines) {
            out += "\n  ";
            text::appendShown(out, line);
        }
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
    lines.push_back(
        text::filled(reporttexts::kChecked, {{"time", formatCompleteDateStandardTime(analysis->ranAt, locale)}}));
    lines.emplace_back();
    lines.push_back(restartpresentation::verdict(*analysis).text);
    lines.emplace_back();

    const std::optional<std::string> decoded = restartpresentation::decodedLine(*analysis);
    for (const RestartFinding& finding : analysis->findings) {
        lines.push_back("[" + std::string(restartpresentation::severityWord(finding.severity)) + "] " +
                        text::shown(finding.title));
        lines.push_back("  Source: " + text::shown(finding.source));
        for (std::string_view piece : text::splitLines(finding.detail)) {
            if (piece.empty() && analysis->words->options.restartReportBareBlankLines) {
                lines.emplace_back();
                continue;
            }
            lines.push_back("  " + text::shown(piece, text::kShownLineBytes));
        }
        if (finding.advice) lines.push_back("  → " + text::shown(*finding.advice, text::kShownLineBytes));
        if (restartpresentation::isStallCard(*analysis, finding) && decoded) {
            const std::string_view sentence = analysis->words->texts.decodedReportLine;
            lines.push_back("  " + text::filled(sentence, {{"process", text::shown(*decoded)}}));
        }
        lines.emplace_back();
    }
    return text::join(lines, "\n");
}

}  // namespace RestartClipboard

namespace DetailsClipboard {

namespace {

// Outside text as shown lines, handed on a piece at a time: a listing can be megabytes.
void sinkShownLines(const TextSink& sink, std::string_view outside) {
    constexpr std::size_t kChunk = 64 * 1024;
    std::string shown;
    std::size_t start = 0;
    while (start < outside.size()) {
        // Up to the end of a line near a chunk's length, so no line is cut in two.
        std::size_t end = std::min(outside.size(), start + kChunk);
        if (end < outside.size()) {
            const std::size_t lineFeed = outside.find('\n', end);
            end = lineFeed == std::string_view::npos ? outside.size() : lineFeed + 1;
        }
        shown.clear();
        text::appendShownLines(shown, outside.substr(start, end - start), text::kShownLineBytes);
        sink(shown);
        start = end;
    }
}

}  // namespace

void write(const AssertionsSnapshot* snapshot, std::string_view settingsRaw, const Words& words, const TextSink& sink) {
    if (snapshot && !snapshot->rawSections.empty()) {
        // Every block the Details tab shows, in its order; the settings are among them.
        bool first = true;
        for (const RawSection& section : snapshot->rawSections) {
            if (!first) sink("\n");
            first = false;
            sink("=== ");
            sink(section.heading);
            sink(" ===\n");
            if (section.text.empty()) {
                sink("(no output)\n");
            } else {
                sinkShownLines(sink, section.text);
            }
            if (!section.text.empty() && section.text.back() != '\n') sink("\n");
        }
        return;
    }
    sink("=== ");
    sink(words.texts.assertionsHeading);
    sink(" ===\n");
    // An empty listing is copied as it is; only a missing one gets the placeholder.
    if (snapshot) {
        const std::string_view raw = snapshot->rawOutput();
        sinkShownLines(sink, raw);
        if (!raw.empty() && raw.back() != '\n') sink("\n");
    } else {
        sink("(no output)\n");
    }
    sink("\n=== ");
    sink(words.texts.settingsHeading);
    sink(" ===\n");
    if (settingsRaw.empty()) {
        sink("(no output)\n");
    } else {
        sinkShownLines(sink, settingsRaw);
    }
}

std::string text(const std::optional<AssertionsSnapshot>& snapshot, std::string_view settingsRaw, const Words& words) {
    std::string result;
    // Sized once: the listings can be large.
    result.reserve(64 + (snapshot ? snapshot->rawOutput().size() : 0) + settingsRaw.size());
    write(snapshot ? &*snapshot : nullptr, settingsRaw, words, [&result](std::string_view piece) { result += piece; });
    return result;
}

}  // namespace DetailsClipboard

}  // namespace lullwick
