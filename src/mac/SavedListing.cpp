#include "mac/SavedListing.h"

#include <nlohmann/json.hpp>

#include <utility>

#include "mac/MacWords.h"
#include "mac/PMSetService.h"
#include "base/DateFormat.h"
#include "base/Text.h"

namespace lullwick::maclisting {

namespace {

using savedreading::Recognition;
using savedreading::SavedContent;

// pmset always writes its per-process section, if only its heading; a listing that has
// the system-wide counts but not that heading was cut off before it.
constexpr std::string_view kPerProcessHeading = "Listed by owning process:";
constexpr std::string_view kSystemWideHeading = "Assertion status system-wide:";

bool hasLine(std::string_view text, std::string_view line) {
    for (std::string_view each : text::splitLines(text)) {
        if (text::trimWhiteSpace(each) == line) return true;
    }
    return false;
}

Recognition recogniseListing(std::string_view text) {
    if (hasLine(text, kPerProcessHeading)) return Recognition::mine();
    if (hasLine(text, kSystemWideHeading)) return Recognition::unreadable(macwords::kSavedListingCutOff);
    return Recognition::notMine();
}

AssertionsSnapshot rawSnapshot(std::string text, Timestamp capturedAt) {
    AssertionsSnapshot snapshot;
    snapshot.words = &macWords();
    snapshot.capturedAt = capturedAt;
    snapshot.setRawOutput(std::move(text));
    return snapshot;
}

SavedContent readListing(std::string text, Timestamp modified, bool entries) {
    if (!entries) return {rawSnapshot(std::move(text), modified), std::nullopt};
    return {PMSetService::parse(std::move(text), modified), std::nullopt};
}

// Lullwick's Details JSON of a macOS reading: the listing byte for byte, its settings,
// and when it was captured.
struct DetailsJson {
    std::string listing;
    std::optional<std::string> settings;
    Timestamp capturedAt;
};

std::optional<DetailsJson> detailsJson(std::string_view text) {
    const auto kind = savedreading::lullwickJson(text);
    if (!kind || kind->report != "details" || kind->origin != "macOSListing") return std::nullopt;
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    const auto listing = document.find("assertionsText");
    const auto settings = document.find("settingsText");
    const auto captured = document.find("capturedAt");
    if (listing == document.end() || !listing->is_string() || captured == document.end() || !captured->is_string()) {
        return std::nullopt;
    }
    const auto capturedAt = parseIso8601(captured->get<std::string>());
    if (!capturedAt) return std::nullopt;
    DetailsJson details{listing->get<std::string>(), std::nullopt, *capturedAt};
    if (settings != document.end() && settings->is_string()) details.settings = settings->get<std::string>();
    return details;
}

Recognition recogniseJson(std::string_view text) {
    const auto kind = savedreading::lullwickJson(text);
    if (!kind || kind->report != "details" || kind->origin != "macOSListing") return Recognition::notMine();
    if (!detailsJson(text)) return Recognition::unreadable(macwords::kSavedJsonDamaged);
    return Recognition::mine();
}

SavedContent readJson(std::string text, Timestamp, bool entries) {
    DetailsJson details = *detailsJson(text);
    SavedContent content = readListing(std::move(details.listing), details.capturedAt, entries);
    content.settings = std::move(details.settings);
    return content;
}

}  // namespace

AssertionsSnapshot snapshotOf(SavedFile file) {
    return PMSetService::parse(text::decodeUtf8Lossy(std::move(file.bytes)), file.modified);
}

std::vector<savedreading::SavedReader> savedReaders() { return {{&recogniseJson, &readJson}, {&recogniseListing, &readListing}}; }

}  // namespace lullwick::maclisting
