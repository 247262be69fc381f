#include "reports/JsonReports.h"

#include <nlohmann/json.hpp>

#include <vector>

#include "base/Text.h"
#include "reports/RestartPresentation.h"
#include "reports/SummaryRules.h"

namespace lullwick::jsonreports {

namespace {

// Keys keep the order they are written in, so the document reads like the report.
using Json = nlohmann::ordered_json;

template <typename T>
Json orNull(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

Json orNull(std::string_view text) { return text.empty() ? Json(nullptr) : Json(text); }

// Values from outside are kept as they came, escaped by the writer, up to a length.
constexpr std::size_t kValueBytes = 4096;
Json kept(std::string_view outside) { return text::capped(outside, kValueBytes); }
Json keptOrNull(std::optional<std::string_view> outside) { return outside ? kept(*outside) : Json(nullptr); }
Json keptOrNull(const std::optional<std::string>& outside) { return outside ? kept(*outside) : Json(nullptr); }

std::string_view severityName(RestartSeverity severity) {
    switch (severity) {
        case RestartSeverity::likely:
            return "likely";
        case RestartSeverity::possible:
            return "possible";
        case RestartSeverity::info:
            return "info";
    }
    return "info";
}

Json header(std::string_view report, const AssertionsSnapshot& snapshot, std::string_view source,
            const LocaleSettings& zone) {
    return Json{{"schema", kSchemaVersion},
                {"report", report},
                {"origin", snapshot.words->options.originKey},
                {"capturedAt", formatIso8601(snapshot.capturedAt, zone)},
                {"source", source}};
}

Json heldForOf(const Assertion& assertion) { return orNull(text::capped(assertion.timeHeld(), kValueBytes)); }

// One row of the Summary, with the texts the screen shows for it. A reading that names
// its sources adds which one listed the row and the row's own lines, so that a
// saved Summary opens again as the same Summary.
Json summaryRow(const Assertion& assertion, const ResolvedNames& names, const Words& words, bool withSources) {
    const summary::RowLookup lookup = summary::lookUp(assertion, names, words);
    Json row{
        {"pid", orNull(assertion.pid)},
        {"processName", kept(assertion.processName())},
        {"assertionType", kept(assertion.type())},
        {"name", keptOrNull(assertion.namedReason())},
        {"heldFor", heldForOf(assertion)},
        {"heldSeconds", orNull(summary::heldSeconds(assertion.timeHeld()))},
        {"createdForPID", orNull(assertion.createdForPID)},
        {"createdForName", keptOrNull(summary::createdForName(assertion, names))},
        {"headline", summary::rowTitle(assertion, lookup)},
        {"explanation", orNull(summary::rowExplanation(assertion, lookup))},
        {"action", orNull(summary::rowCallToAction(assertion, lookup))},
        {"mode", assertion.mode().empty() ? Json(nullptr) : kept(assertion.mode())},
        {"note", keptOrNull(assertion.note())},
    };
    if (withSources) {
        row["source"] = kept(assertion.source());
        row["processLine"] = kept(assertion.processLineRest());
        row["reasonLine"] = keptOrNull(assertion.reasonLine());
    }
    return row;
}

Json summaryRows(const std::vector<const Assertion*>& assertions, const ResolvedNames& names,
                 const AssertionsSnapshot& snapshot) {
    Json rows = Json::array();
    const bool withSources = !snapshot.sourceLines.empty();
    for (const Assertion* assertion : assertions) {
        rows.push_back(summaryRow(*assertion, names, *snapshot.words, withSources));
    }
    return rows;
}

Json blockedKinds(const Assertion& assertion) {
    Json kinds = Json::array();
    for (SleepKind kind : allSleepKinds) {
        if (assertion.blocks.has(kind)) kinds.push_back(kindKey(kind));
    }
    return kinds;
}

// A listed entry, every field as its listing gave it.
Json listedEntry(const Assertion& assertion) {
    return Json{
        {"pid", orNull(assertion.pid)},
        {"processName", kept(assertion.processName())},
        {"assertionID", kept(assertion.assertionID())},
        {"assertionType", kept(assertion.type())},
        {"name", keptOrNull(assertion.namedReason())},
        {"heldFor", heldForOf(assertion)},
        {"heldSeconds", orNull(summary::heldSeconds(assertion.timeHeld()))},
        {"createdForPID", orNull(assertion.createdForPID)},
        {"extras", keptOrNull(assertion.extras())},
        {"blocks", blockedKinds(assertion)},
    };
}

// A row as its reading classified it: which service listed it and what it was filed
// under, with the rest of the row as the window shows it, so a saved report reopens whole.
Json classifiedRow(const Assertion& assertion) {
    return Json{
        {"source", kept(assertion.source())},
        {"pid", orNull(assertion.pid)},
        {"processName", kept(assertion.processName())},
        {"assertionType", kept(assertion.type())},
        {"name", keptOrNull(assertion.namedReason())},
        {"mode", assertion.mode().empty() ? Json(nullptr) : kept(assertion.mode())},
        {"blocks", blockedKinds(assertion)},
        {"expectedHelper", assertion.expectedHelper},
        {"heldFor", heldForOf(assertion)},
        {"headline", assertion.title()},  // the screen's text, as in the Summary
        {"note", keptOrNull(assertion.note())},
        {"explanation", keptOrNull(assertion.explanation())},
        {"action", keptOrNull(assertion.callToAction())},
        {"processLine", kept(assertion.processLineRest())},
        {"reasonLine", keptOrNull(assertion.reasonLine())},
    };
}

std::string written(const Json& document) {
    // Text that is not UTF-8 (a process name from /proc can be anything) is written
    // with replacement characters rather than failing the whole report.
    return document.dump(2, ' ', false, Json::error_handler_t::replace);
}

Json summaryDocument(const AssertionsSnapshot& snapshot, const ResolvedNames& resolvedNames, std::string_view source,
                     const LocaleSettings& zone) {
    Json document = header("summary", snapshot, source, zone);
    document["headline"] = summary::headline(snapshot).text;
    // What the reading could not see: not empty, the kinds' "blocked": false is no all-clear.
    document["unseen"] = snapshot.unseen;
    // What none of the platform's sources lists, where it has such blind spots.
    if (!snapshot.blindSpots.empty()) document["blindSpots"] = snapshot.blindSpots;

    // Always the base order, as in the text report.
    Json kinds = Json::array();
    const auto blockersByKind = snapshot.blockerEntriesByKind();
    for (SleepKind kind : allSleepKinds) {
        const std::vector<const Assertion*>& blockers = blockersByKind[static_cast<std::size_t>(kind)];
        kinds.push_back(Json{{"kind", kindKey(kind)},
                             {"title", kindTitle(kind)},
                             {"blocked", !blockers.empty()},
                             {"blockers", summaryRows(blockers, resolvedNames, snapshot)}});
    }
    document["kinds"] = std::move(kinds);

    if (snapshot.sourceLines.empty()) {
        document["otherAssertions"] = summaryRows(snapshot.nonBlockingEntries(), resolvedNames, snapshot);
        return document;
    }

    // A reading that names its sources sets its expected helpers apart from the other
    // rows that block nothing.
    std::vector<const Assertion*> helpers;
    std::vector<const Assertion*> others;
    for (const Assertion* assertion : snapshot.nonBlockingEntries()) {
        (assertion->expectedHelper ? helpers : others).push_back(assertion);
    }
    document["otherAssertions"] = summaryRows(others, resolvedNames, snapshot);
    document["expectedHelpers"] = summaryRows(helpers, resolvedNames, snapshot);
    document["sources"] = snapshot.sourceLines;
    return document;
}

}  // namespace

std::string summary(const AssertionsSnapshot& snapshot, const ResolvedNames& resolvedNames, std::string_view source,
                    const LocaleSettings& zone) {
    return written(summaryDocument(snapshot, resolvedNames, source, zone));
}

std::string watchEvent(const AssertionsSnapshot& snapshot, std::string_view event,
                       const watchchanges::Changes& changes, std::string_view source, const LocaleSettings& zone) {
    Json document = summaryDocument(snapshot, {}, source, zone);
    document["event"] = event;
    document["added"] = summaryRows(changes.added, {}, snapshot);
    document["released"] = summaryRows(changes.released, {}, snapshot);
    // One line a document, so that a reader can take each as it comes.
    return document.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string details(const AssertionsSnapshot& snapshot, std::string_view settingsRaw, std::string_view source,
                    const LocaleSettings& zone) {
    Json document = header("details", snapshot, source, zone);
    if (!snapshot.rawSections.empty()) {
        Json sections = Json::array();
        for (const RawSection& section : snapshot.rawSections) {
            sections.push_back(Json{{"heading", section.heading}, {"text", orNull(section.text)}});
        }
        Json rows = Json::array();
        for (const Assertion& assertion : snapshot.assertions) rows.push_back(classifiedRow(assertion));
        document["sections"] = std::move(sections);
        document["rows"] = std::move(rows);
        document["unseen"] = snapshot.unseen;
        if (!snapshot.blindSpots.empty()) document["blindSpots"] = snapshot.blindSpots;
        document["sources"] = snapshot.sourceLines;
        return written(document);
    }

    Json systemWide = Json::array();
    for (const SystemWideCount& count : snapshot.systemWideCounts) {
        systemWide.push_back(Json{{"name", count.name}, {"count", count.count}});
    }
    Json entries = Json::array();
    for (const Assertion& assertion : snapshot.assertions) entries.push_back(listedEntry(assertion));
    document["assertionsText"] = snapshot.rawOutput();
    document["settingsText"] = orNull(std::string(settingsRaw));
    document["systemWide"] = std::move(systemWide);
    document["entries"] = std::move(entries);
    return written(document);
}

std::string restart(const RestartAnalysis& analysis, const LocaleSettings& zone) {
    Json findings = Json::array();
    for (const RestartFinding& finding : analysis.findings) {
        // The decoded process belongs to the stall report's finding, as in the text report.
        const bool isStall = restartpresentation::isStallCard(analysis, finding);
        findings.push_back(Json{
            {"severity", severityName(finding.severity)},
            {"title", finding.title},
            {"source", finding.source},
            {"detail", finding.detail},
            {"advice", orNull(finding.advice)},
            {"decodedStallProcess", isStall ? orNull(analysis.decodedStallProcess) : Json(nullptr)},
        });
    }
    const Json document{{"schema", kSchemaVersion},
                        {"report", "restart"},
                        {"ranAt", formatIso8601(analysis.ranAt, zone)},
                        {"verdict", restartpresentation::verdict(analysis).text},
                        {"findings", std::move(findings)}};
    return written(document);
}

}  // namespace lullwick::jsonreports
