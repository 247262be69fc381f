#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Assertion.h"
#include "base/Result.h"
#include "base/SavedFile.h"

// A reading someone saved ("run it and send me the output"), opened by
// `lullwick-report --input` and by the window's Open Saved Listing. What a file is, is
// recognised from its text: each platform reads the kinds it knows (its tools' listings,
// Lullwick's own JSON of its readings), and a file none of them knows is said to be none,
// never shown as a reading that holds nothing.
namespace lullwick::savedreading {

// What the window and lullwick-report read at most of a saved reading or its settings; a
// listing is a few kilobytes, so anything near this is not one.
inline constexpr std::uintmax_t kSavedReadingLimitBytes = 64ull * 1024 * 1024;

// The words for files that hold no reading at all, whatever the platform.
inline constexpr std::string_view kEmptyFile = "This file is empty: there is no reading in it.";
inline constexpr std::string_view kBinaryFile = "This file holds binary data, not a saved reading.";
// A Summary JSON opens as its Summary; its Details tab says what the file leaves out.
inline constexpr std::string_view kSummaryJsonDetailsHeading = "Not in this file";
inline constexpr std::string_view kSummaryJsonHoldsNoDetails =
    "This is Lullwick’s Summary JSON: it holds the Summary, not the listings and settings the Details show. "
    "Save the Details JSON (“lullwick-report details --format json”) to keep them too.";
inline constexpr std::string_view kRestartJson =
    "This is Lullwick’s Restart JSON: it holds restart evidence, not a reading of what keeps the computer awake.";

// What a saved file holds: its reading, and the settings listing when the file holds one
// (a JSON report does; a listing's settings are in the file beside it).
struct SavedContent {
    AssertionsSnapshot snapshot;
    std::optional<std::string> settings;
};

// What a reader made of a text of its kind: the reading, or the sentence that says why it
// can't be read ("This pmset listing stops before …").
struct Reading {
    std::optional<SavedContent> content;
    std::string_view problem;  // when there is no content

    static Reading of(SavedContent content) { return {std::move(content), {}}; }
    static Reading unreadable(std::string_view why) { return {std::nullopt, why}; }
};

// One kind of saved reading, read in one pass: absent when the text is not its kind. It
// takes `text` over (moves from it) only when it returns a reading. `modified` is the
// file's time, for a kind that holds no capture time; `entries`: false when only the raw
// text is wanted (the Details), which spares reading millions of entries out of a big
// saved listing for nothing.
using SavedReader = std::optional<Reading> (*)(std::string& text, Timestamp modified, bool entries);

// Lullwick's own JSON report, when the text is one: which report ("summary", "details",
// "restart") and, for a reading, its origin ("macOSListing", "linuxDesktop").
struct JsonReport {
    std::string report;
    std::string origin;
};
// (model/SavedJson.h gives the parsed document too, for the readers of one.)
std::optional<JsonReport> lullwickJson(std::string_view text);

// The kinds this build reads, and the sentence for a file that is none of them; each
// platform's file defines savedReaders() (with its sources).
struct SavedReaders {
    std::vector<SavedReader> readers;
    std::string_view unknownFile;
};
const SavedReaders& savedReaders();

// Why a file could not be shown.
struct OpenError {
    enum class Kind {
        file,        // it could not be read: `file` says how
        notReading,  // it was read but holds no reading Lullwick knows: `message` says why
    };
    Kind kind = Kind::file;
    SavedFileError file;
    std::string path;
    std::string message;
};

// The saved bytes as a reading of whichever kind they are. Bytes that are not UTF-8
// become U+FFFD, as in the tools' own output.
Result<SavedContent, OpenError> read(SavedFile file, const std::string& path, const SavedReaders& known,
                                     bool entries = true);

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

// The reading and, when one is there, its settings file. Only the reading's own
// failures count: a missing or unreadable settings file shows as no settings.
Result<SavedListing, OpenError> open(const std::string& path, const SavedReaders& known,
                                     std::optional<std::uintmax_t> maxBytes = kSavedReadingLimitBytes);

}  // namespace lullwick::savedreading
