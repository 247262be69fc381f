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
        notAFile,  // a device or a pipe, where only files are read
    };
    Kind kind = Kind::system;
    std::string path;
    int error = 0;
    std::uintmax_t limit = 0;  // for `tooLarge`: the limit it went over

    // The system's own words: "No such file or directory", "Is a directory",
    // "File too large"; "Not a regular file" for a refused device or pipe.
    std::string systemMessage() const;
};

// What a read takes besides regular files. The window reads files only, so that nothing
// it is handed can keep it waiting (a pipe with no writer, a device that never ends); a
// command line reads pipes and devices too, as tools do (`--input <(…)`, `--settings
// /dev/null`), the limit bounding what never ends.
enum class SavedFileKinds { regularFiles, streamsToo };

// Reads `path` ("-" reads standard input, a pipe) up to `maxBytes` when one is given; a
// file that grows past the limit while it is read is refused too.
Result<SavedFile, SavedFileError> readSavedFile(const std::string& path,
                                                std::optional<std::uintmax_t> maxBytes = std::nullopt,
                                                SavedFileKinds kinds = SavedFileKinds::regularFiles);

}  // namespace lullwick
