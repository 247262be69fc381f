#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/Result.h"
#include "base/Types.h"

namespace lullwick {

// A saved tool output read whole: its bytes, and the file's modification time as the
// time it was captured (now, for standard input).
struct SavedFile {
    std::string bytes;
    Timestamp modified;
};

struct SavedFileError {
    enum class Kind {
        system,    // the system refused: `error` holds its errno
        folder,    // the path names a folder
        tooLarge,  // more than the caller's limit
    };
    Kind kind = Kind::system;
    std::string path;
    int error = 0;
    std::uintmax_t limit = 0;  // for `tooLarge`: the limit it went over

    // The system's own words: "No such file or directory", "Is a directory",
    // "File too large".
    std::string systemMessage() const;
};

// Reads `path` ("-" reads standard input) up to `maxBytes` when one is given; a file
// that grows past the limit while it is read is refused too.
Result<SavedFile, SavedFileError> readSavedFile(const std::string& path,
                                                std::optional<std::uintmax_t> maxBytes = std::nullopt);

}  // namespace lullwick
