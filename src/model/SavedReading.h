#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/Assertion.h"
#include "base/Result.h"
#include "base/SavedFile.h"

// A reading someone saved ("run it and send me the output"), opened by
// `lullwick-report --input` and by the window's Open Saved Listing. Today that is a
// `pmset -g assertions` listing, read as pmset's own output on any system (mac/).
namespace lullwick::savedreading {

// What the window opens at most; a listing is a few kilobytes, so anything near this
// is not one.
inline constexpr std::uintmax_t kWindowLimitBytes = 64ull * 1024 * 1024;

// The saved text as pmset's output, captured when the file was last written. Bytes that
// are not UTF-8 become U+FFFD, as in the tool's own output; every valid entry is kept.
AssertionsSnapshot snapshotOf(SavedFile file);
// The same text unparsed, for what shows the raw listing only (a big one is not read
// into millions of entries for nothing).
AssertionsSnapshot rawSnapshotOf(SavedFile file);

// The saved `pmset -g` that goes with a listing: the file beside it named like it with
// "-settings" before the extension ("alice.txt" → "alice-settings.txt").
std::string settingsPathFor(const std::string& listingPath);

// The last part of a path, as the window and the JSON report name the file.
std::string fileName(const std::string& path);

struct SavedListing {
    AssertionsSnapshot snapshot;
    std::string settings;  // empty when there is no settings file or it could not be read
    std::string fileName;
};

// The listing and, when one is there, its settings file. Only the listing's own
// failures count: a missing or unreadable settings file shows as no settings.
Result<SavedListing, SavedFileError> open(const std::string& path,
                                          std::optional<std::uintmax_t> maxBytes = kWindowLimitBytes);

}  // namespace lullwick::savedreading
