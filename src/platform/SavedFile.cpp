/*
 * Reads a whole file, or standard input when the path is "-", into memory together with a
 * timestamp, and hands failures back as values carrying the path and an errno number. A named file
 * is opened, checked through its descriptor and only then read, while standard input goes straight
 * to the shared read loop. That loop enforces the size limit itself, so the limit holds for both.
 */
#include "platform/SavedFile.h"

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

Result<std::string, SavedFileError> readAllFrom(int fd, const std::string& path,
                                                std::optional<std::uintmax_t> maxBytes) {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, static_cast<std::size_t>(n));
            // Counted as bytes arrive, since a pipe has no size to check beforehand and a file can
            // grow after fstat. With a limit of 10, 10 bytes pass and 11 fail.
            if (maxBytes && bytes.size() > *maxBytes) return tooLarge(path, *maxBytes);
        } else if (n == 0) {
            break;
        } else if (errno == EISDIR) {
            // Standard input redirected from a folder is caught here, as it skips the fstat check.
            return failure(Kind::folder, path, EISDIR);
        } else if (errno != EINTR) {
            return failure(Kind::system, path, errno);
        }
    }
    return bytes;
}

Timestamp modificationTime(const struct stat& info) {
    const auto sinceEpoch =
        std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
    return Timestamp(std::chrono::duration_cast<Timestamp::duration>(sinceEpoch));
}

}  // namespace

std::string SavedFileError::systemMessage() const { return std::strerror(error); }

Result<SavedFile, SavedFileError> readSavedFile(const std::string& path, std::optional<std::uintmax_t> maxBytes) {
    if (path == "-") {
        auto read = readAllFrom(STDIN_FILENO, path, maxBytes);
        if (!read) return read.error();
        return SavedFile{std::move(read).value(), std::chrono::system_clock::now()};
    }

    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failure(errno == EISDIR ? Kind::folder : Kind::system, path, errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // Saved first, because close may overwrite errno.
        const int error = errno;
        ::close(fd);
        return failure(Kind::system, path, error);
    }
    // Checked before reading: a folder or a huge file is refused without touching it.
    if (S_ISDIR(info.st_mode)) {
        ::close(fd);
        return failure(Kind::folder, path, EISDIR);
    }
    // Only a regular file's st_size is compared; pipes and devices rely on the loop's count.
    if (maxBytes && S_ISREG(info.st_mode) && static_cast<std::uintmax_t>(info.st_size) > *maxBytes) {
        ::close(fd);
        return tooLarge(path, *maxBytes);
    }
    auto read = readAllFrom(fd, path, maxBytes);
    ::close(fd);
    if (!read) return read.error();
    // The time comes from the fstat before reading, so a write during the read isn't reflected in
    // it.
    return SavedFile{std::move(read).value(), modificationTime(info)};
}

}  // namespace lullwick
