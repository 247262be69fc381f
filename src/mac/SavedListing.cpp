#include "mac/SavedListing.h"

#include <algorithm>
#include <utility>

#include "mac/MacWords.h"
#include "mac/PMSetRows.h"
#include "mac/PMSetService.h"
#include "model/SavedJson.h"
#include "base/DateFormat.h"
#include "base/Text.h"

namespace lullwick::maclisting {

namespace {

using savedreading::Reading;
using savedreading::SavedContent;

// pmset always writes its per-process section, if only its heading; a listing that has
// the system-wide counts but not that heading was cut off before it.
constexpr std::string_view kPerProcessHeading = "Listed by owning process:";
constexpr std::string_view kSystemWideHeading = "Assertion status system-wide:";

// Which of pmset's two headings the text has, each on a line of its own: one pass, no
// list of lines (a saved listing can hold hundreds of thousands).
struct Headings {
    bool systemWide = false;
    bool perProcess = false;
};

Headings headingsOf(std::string_view text) {
    Headings found;
    std::size_t start = 0;
    while (start <= text.size() && !(found.systemWide && found.perProcess)) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text::trimWhiteSpace(text.substr(start, end - start));
        if (line == kSystemWideHeading) found.systemWide = true;
        if (line == kPerProcessHeading) found.perProcess = true;
        start = end + 1;
    }
    return found;
}

// Carries the text without parsing it, so no entries are filled in here; used when the caller asks
// for none.
AssertionsSnapshot rawSnapshot(std::string text, Timestamp capturedAt) {
    AssertionsSnapshot snapshot;
    snapshot.words = &macWords();
    snapshot.capturedAt = capturedAt;
    snapshot.setRawOutput(std::move(text));
    return snapshot;
}

SavedContent listingContent(std::string text, Timestamp capturedAt, bool entries) {
    if (!entries) return {rawSnapshot(std::move(text), capturedAt), std::nullopt};
    return {PMSetService::parse(std::move(text), capturedAt), std::nullopt};
}

std::optional<Reading> readListing(std::string& text, Timestamp modified, bool entries) {
    const Headings headings = headingsOf(text);
    if (!headings.perProcess) {
        if (headings.systemWide) return Reading::unreadable(macwords::kSavedListingCutOff);
        return std::nullopt;
    }
    // pmset starts with the system-wide counts: a list of processes with neither them nor
    // any process in it is the end of a listing, not a listing that holds nothing.
    if (!headings.systemWide && !text::contains(text, "\n   pid ") && !text::startsWith(text, "   pid ")) {
        return Reading::unreadable(macwords::kSavedListingCutOff);
    }
    return Reading::of(listingContent(std::move(text), modified, entries));
}

// Lullwick's Details JSON of a macOS reading: the listing byte for byte, its settings,
// and when it was captured.
std::optional<Reading> readJson(std::string& text, Timestamp, bool entries) {
    const auto parsed = savedreading::lullwickDocument(text);
    if (!parsed || parsed->kind.report != "details" || parsed->kind.origin != "macOSListing") return std::nullopt;
    const nlohmann::json& document = parsed->document;
    const auto listing = document.find("assertionsText");
    const auto settings = document.find("settingsText");
    const auto captured = document.find("capturedAt");
    const auto capturedAt =
        captured != document.end() && captured->is_string() ? parseIso8601(captured->get<std::string>()) : std::nullopt;
    if (listing == document.end() || !listing->is_string() || !capturedAt) {
        return Reading::unreadable(macwords::kSavedJsonDamaged);
    }
    // pmset writes its per-process heading even when it lists no process: a text without
    // it is no listing (a reopened Summary's Details, saved again, hold only a sentence).
    const std::string& listed = listing->get_ref<const std::string&>();
    if (!listed.empty() && !headingsOf(listed).perProcess) {
        return Reading::unreadable(macwords::kSavedJsonDamaged);
    }
    SavedContent content = listingContent(listing->get<std::string>(), *capturedAt, entries);
    if (settings != document.end() && settings->is_string()) content.settings = settings->get<std::string>();
    return Reading::of(std::move(content));
}

// Lullwick's Summary JSON of a macOS reading: each row as pmset listed it and as the
// Summary showed it. It opens as that Summary; the Details it leaves out (the listing,
// the settings) are named as not in the file.
std::optional<Reading> readSummaryJson(std::string& text, Timestamp, bool) {
    const auto parsed = savedreading::lullwickDocument(text);
    if (!parsed || parsed->kind.report != "summary" || parsed->kind.origin != "macOSListing") return std::nullopt;
    const nlohmann::json& document = parsed->document;
    const auto rows = savedreading::summaryDocumentRows(document);
    const auto captured = document.find("capturedAt");
    const auto capturedAt =
        captured != document.end() && captured->is_string() ? parseIso8601(captured->get<std::string>()) : std::nullopt;
    if (!rows || !capturedAt) return Reading::unreadable(macwords::kSavedJsonDamaged);

    AssertionsSnapshot snapshot;
    snapshot.words = &macWords();
    snapshot.capturedAt = *capturedAt;
    snapshot.setRawOutput(std::string(savedreading::kSummaryJsonHoldsNoDetails) + "\n");
    const std::shared_ptr<KeptText>& kept = snapshot.text();
    const auto textOf = [&kept](const nlohmann::json& row, const char* key) -> std::optional<std::string_view> {
        const auto it = row.find(key);
        if (it == row.end() || !it->is_string()) return std::nullopt;
        return kept->keep(it->get<std::string>());
    };
    const auto pidOf = [](const nlohmann::json& row, const char* key) -> std::optional<Pid> {
        const auto it = row.find(key);
        if (it == row.end() || !it->is_number_unsigned()) return std::nullopt;
        return it->get<Pid>();
    };
    pmsetrows::RowMaker maker(kept);
    for (const savedreading::SummaryDocumentRow& each : *rows) {
        const nlohmann::json& row = *each.row;
        const std::optional<Pid> pid = pidOf(row, "pid");
        const std::optional<std::string_view> processName = textOf(row, "processName");
        const std::optional<std::string_view> type = textOf(row, "assertionType");
        const std::optional<std::string_view> headline = textOf(row, "headline");
        if (!pid || !processName || !type || !headline) return Reading::unreadable(macwords::kSavedJsonDamaged);
        pmsetrows::Entry entry;
        entry.pid = *pid;
        entry.processName = *processName;
        entry.rawType = *type;
        entry.timeHeld = textOf(row, "heldFor").value_or(std::string_view());
        entry.namedReason = textOf(row, "name");
        Assertion assertion = maker.rowOf(entry);
        // The texts as the Summary showed them (a localized reason, say, which the
        // Summary JSON does not keep, may have made the title).
        assertion.set(&Assertion::Fields::title, *headline);
        assertion.set(&RowTexts::explanation, textOf(row, "explanation"));
        assertion.set(&RowTexts::callToAction, textOf(row, "action"));
        assertion.createdForPID = pidOf(row, "createdForPID");
        assertion.listedUnder = each.listedUnder;
        snapshot.assertions.push_back(std::move(assertion));
    }
    return Reading::of({std::move(snapshot), std::nullopt});
}

}  // namespace

AssertionsSnapshot snapshotOf(SavedFile file) {
    return PMSetService::parse(text::decodeUtf8Lossy(std::move(file.bytes)), file.modified);
}

std::vector<savedreading::SavedReader> savedReaders() { return {&readJson, &readSummaryJson, &readListing}; }

}  // namespace lullwick::maclisting
