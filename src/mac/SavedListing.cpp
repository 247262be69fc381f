#include "model/SavedReading.h"

#include <utility>

#include "mac/MacWords.h"
#include "mac/PMSetService.h"
#include "base/Text.h"

namespace lullwick::savedreading {

AssertionsSnapshot snapshotOf(SavedFile file) {
    return PMSetService::parse(text::decodeUtf8Lossy(std::move(file.bytes)), file.modified);
}

AssertionsSnapshot rawSnapshotOf(SavedFile file) {
    AssertionsSnapshot snapshot;
    snapshot.words = &macWords();
    snapshot.capturedAt = file.modified;
    snapshot.setRawOutput(text::decodeUtf8Lossy(std::move(file.bytes)));
    return snapshot;
}

std::string settingsPathFor(const std::string& listingPath) {
    const std::size_t slash = listingPath.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = listingPath.rfind('.');
    // A leading dot names a hidden file, not an extension.
    if (dot == std::string::npos || dot <= nameStart) dot = listingPath.size();
    return listingPath.substr(0, dot) + "-settings" + listingPath.substr(dot);
}

std::string fileName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

Result<SavedListing, SavedFileError> open(const std::string& path, std::optional<std::uintmax_t> maxBytes) {
    auto listing = readSavedFile(path, maxBytes);
    if (!listing) return listing.error();

    SavedListing result;
    result.snapshot = snapshotOf(std::move(listing).value());
    result.fileName = fileName(path);
    if (auto settings = readSavedFile(settingsPathFor(path), maxBytes)) {
        result.settings = text::decodeUtf8Lossy(std::move(settings).value().bytes);
    }
    return result;
}

}  // namespace lullwick::savedreading
