#include "mac/SavedListing.h"

#include <algorithm>
#include <utility>

#include "mac/MacWords.h"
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
    SavedContent content = listingContent(listing->get<std::string>(), *capturedAt, entries);
    if (settings != document.end() && settings->is_string()) content.settings = settings->get<std::string>();
    return Reading::of(std::move(content));
}

}  // namespace

AssertionsSnapshot snapshotOf(SavedFile file) {
    return PMSetService::parse(text::decodeUtf8Lossy(std::move(file.bytes)), file.modified);
}

std::vector<savedreading::SavedReader> savedReaders() { return {&readJson, &readListing}; }

}  // namespace lullwick::maclisting
