#include "base/SavedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>


namespace lullwick {

namespace {

using Kind = SavedFileError::Kind;

SavedFileError failure(Kind kind, const std::string& path, int error) { return SavedFileError{kind, path, error, 0}; }

SavedFileError tooLarge(const std::string& path, std::uintmax_t limit) {
    return SavedFileError{Kind::tooLarge, path, EFBIG, limit};
}

// `sizeHint`: the file's size when known, so the text is allocated once at its size
// instead of growing (and briefly doubling) as it is read.
Result<std::string, SavedFileError> readAllFrom(int fd, const std::string& path,
                                                std::optional<std::uintmax_t> maxBytes, std::size_t sizeHint = 0) {
    // Read straight into the text, with room for the whole file and one byte more, so
    // the read that finds the end needs no regrowth; it grows only past the hint.
    std::string bytes;
    bytes.reserve(sizeHint > 0 ? sizeHint + 1 : 65536);
    bytes.resize(sizeHint > 0 ? sizeHint + 1 : 65536);
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
        std::size_t room = bytes.size() - filled;
        // Never more than one byte past the limit is read, however big the room.
        if (maxBytes && *maxBytes - filled < room) room = static_cast<std::size_t>(*maxBytes - filled) + 1;
        const ssize_t n = ::read(fd, bytes.data() + filled, room);
        if (n > 0) {
            filled += static_cast<std::size_t>(n);
            if (maxBytes && filled > *maxBytes) return tooLarge(path, *maxBytes);
        } else if (n == 0) {
            break;
        } else if (errno == EISDIR) {
            return failure(Kind::folder, path, EISDIR);
        } else if (errno != EINTR) {
            return failure(Kind::system, path, errno);
        }
    }
    bytes.resize(filled);
    return bytes;
}

// POSIX names the field st_mtim, macOS st_mtimespec.
template <typename Stat>
Timestamp modificationTime(const Stat& info) {
    timespec modified{};
    if constexpr (requires { info.st_mtim; }) {
        modified = info.st_mtim;
    } else {
        modified = info.st_mtimespec;
    }
    const auto sinceEpoch = std::chrono::seconds(modified.tv_sec) + std::chrono::nanoseconds(modified.tv_nsec);
    return Timestamp(std::chrono::duration_cast<Timestamp::duration>(sinceEpoch));
}

}  // namespace

std::string SavedFileError::systemMessage() const {
    if (kind == Kind::notAFile) return "Not a regular file";
    return std::strerror(error);
}

Result<SavedFile, SavedFileError> readSavedFile(const std::string& path, std::optional<std::uintmax_t> maxBytes,
                                                SavedFileKinds kinds) {
    const bool streamsToo = kinds == SavedFileKinds::streamsToo;
    if (path == "-") {
        auto read = readAllFrom(STDIN_FILENO, path, maxBytes);
        if (!read) return read.error();
        return SavedFile{std::move(read).value(), std::chrono::system_clock::now()};
    }

    // Where only files are read, a pipe with no writer must not hold the open up.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (streamsToo ? 0 : O_NONBLOCK));
    if (fd < 0) return failure(errno == EISDIR ? Kind::folder : Kind::system, path, errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return failure(Kind::system, path, error);
    }
    // Checked before reading: a folder or a huge file is refused without touching it.
    if (S_ISDIR(info.st_mode)) {
        ::close(fd);
        return failure(Kind::folder, path, EISDIR);
    }
    // A device can be endless (/dev/zero) and a pipe can wait forever for its writer.
    if (!S_ISREG(info.st_mode) && !streamsToo) {
        ::close(fd);
        return failure(Kind::notAFile, path, 0);
    }
    if (maxBytes && S_ISREG(info.st_mode) && static_cast<std::uintmax_t>(info.st_size) > *maxBytes) {
        ::close(fd);
        return tooLarge(path, *maxBytes);
    }
    const std::size_t size = S_ISREG(info.st_mode) && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
    auto read = readAllFrom(fd, path, maxBytes, size);
    ::close(fd);
    if (!read) return read.error();
    return SavedFile{std::move(read).value(), modificationTime(info)};
}

}  // namespace lullwick
