/*
 * Gathers the signs of a waiting offline update or a due restart from four fixed paths under a
 * given root. Each path is looked up on its own, so one that cannot be read adds a line to
 * `unreadable` and the rest are still tried. Two are only checked for existence; the two that hold
 * package names go through a size-limited read, and their names are cleaned and added once each. A
 * path that does not exist is the normal quiet case and leaves its fields at their defaults.
 */
#include "linux/RestartFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "linux/LinuxWords.h"
#include "linux/LinuxRestartWords.h"
#include "base/Text.h"

namespace lullwick::linuxrestart {

namespace {

// `absolute` must begin with a slash. Trailing slashes of the root are dropped first, so "/"
// becomes empty and gives "/run/x", and "/tmp/t/" gives "/tmp/t/run/x".
std::string under(const std::string& root, const char* absolute) {
    std::string path = root;
    while (!path.empty() && path.back() == '/') path.pop_back();
    return path + absolute;
}

enum class Presence { absent, present, unreadable };

// `bytes` and `truncated` count only when `presence` is present, `error` only when it is
// unreadable.
struct Bounded {
    Presence presence = Presence::absent;
    std::string bytes;
    bool truncated = false;
    std::string error;
};

// At most `maxBytes` of a file; `truncated` when there was more.
Bounded readBounded(const std::string& path, std::size_t maxBytes) {
    Bounded result;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // ENOTDIR means a parent in the path is not a folder, so the file cannot exist either:
        // both codes leave the result absent, without an error.
        if (errno != ENOENT && errno != ENOTDIR) {
            result.presence = Presence::unreadable;
            result.error = linuxwords::fileUnreadable(errno);
        }
        return result;
    }
    // A folder or a pipe in its place is no list: reading a pipe could wait for ever.
    if (!S_ISREG(info.st_mode)) {
        result.presence = Presence::unreadable;
        result.error = words::kNotRegularFile;
        return result;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result.presence = Presence::unreadable;
        result.error = linuxwords::fileUnreadable(errno);
        return result;
    }
    result.presence = Presence::present;
    // One byte over the limit is asked for, which tells a file of exactly `maxBytes` from a longer
    // one.
    result.bytes.resize(maxBytes + 1);
    in.read(result.bytes.data(), static_cast<std::streamsize>(maxBytes + 1));
    // A file shorter than the request sets only the eof and fail bits, so `bad` alone marks a real
    // read error.
    if (in.bad()) {
        result.presence = Presence::unreadable;
        result.error = linuxwords::fileUnreadable(errno);
        result.bytes.clear();
        return result;
    }
    result.bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (result.bytes.size() > maxBytes) {
        result.truncated = true;
        // Keep whole lines only: the last one may have been cut.
        const std::size_t lastNewline = result.bytes.rfind('\n', maxBytes - 1);
        // With a limit of 8, "abc\ndefgh" keeps "abc\n". Without a line break inside the limit
        // nothing is kept.
        result.bytes.resize(lastNewline == std::string::npos ? 0 : lastNewline + 1);
    }
    return result;
}

// Keeps the order of first appearance; a repeated or empty name is dropped.
void addOnce(std::vector<std::string>& names, std::string name) {
    if (name.empty()) return;
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
}

// PackageKit's key file: "prepared_ids=name;version;arch;data,name;…" in group [update].
std::vector<std::string> preparedPackageNames(std::string_view keyFile) {
    std::vector<std::string> names;
    for (std::string_view line : text::splitLines(keyFile)) {
        line = text::trimWhiteSpaceAndLineBreaks(line);
        if (!text::startsWith(line, "prepared_ids=")) continue;
        line.remove_prefix(std::string_view("prepared_ids=").size());
        for (std::string_view id : text::split(line, ",")) {
            // "vim;9.1;x86_64;updates" gives "vim". An id without a semicolon is taken whole,
            // since `substr` accepts `npos` as a length.
            const std::string_view name = text::trimWhiteSpace(id.substr(0, id.find(';')));
            addOnce(names, text::shown(name, 256));
        }
    }
    return names;
}

}  // namespace

RestartFiles readRestartFiles(const std::string& root, std::size_t maxBytes) {
    RestartFiles files;
    const auto unreadable = [&files](const std::string& path, const std::string& error) {
        files.unreadable.push_back(path + ": " + error);
    };

    // Any kind of entry counts, as for systemd's generator; a link is only shown.
    const std::string systemUpdate = under(root, "/system-update");
    struct stat info {};
    // `lstat` does not follow a link, so one whose target is missing still counts as present.
    if (::lstat(systemUpdate.c_str(), &info) == 0) {
        files.systemUpdatePresent = true;
        if (S_ISLNK(info.st_mode)) {
            std::string target(4096, '\0');
            const ssize_t n = ::readlink(systemUpdate.c_str(), target.data(), target.size());
            if (n > 0) {
                // `readlink` adds no terminator and returns the length, so the unused zero bytes
                // are cut off here. If it fails, the target stays empty while the presence flag
                // remains set.
                target.resize(static_cast<std::size_t>(n));
                files.systemUpdateTarget = text::shown(target, 1024);
            }
        }
    } else if (errno != ENOENT && errno != ENOTDIR) {
        unreadable(systemUpdate, linuxwords::fileUnreadable(errno));
    }

    const std::string prepared = under(root, "/var/lib/PackageKit/prepared-update");
    const Bounded preparedFile = readBounded(prepared, maxBytes);
    if (preparedFile.presence == Presence::unreadable) {
        // Present all the same: only its contents are unknown.
        files.preparedUpdatePresent = true;
        unreadable(prepared, preparedFile.error);
    } else if (preparedFile.presence == Presence::present) {
        files.preparedUpdatePresent = true;
        files.preparedPackages = preparedPackageNames(preparedFile.bytes);
    }

    const std::string required = under(root, "/run/reboot-required");
    struct stat requiredInfo {};
    // Existence is enough here; the contents are not opened.
    if (::stat(required.c_str(), &requiredInfo) == 0) {
        files.rebootRequired = true;
    } else if (errno != ENOENT && errno != ENOTDIR) {
        unreadable(required, linuxwords::fileUnreadable(errno));
    }

    const std::string packages = under(root, "/run/reboot-required.pkgs");
    const Bounded packagesFile = readBounded(packages, maxBytes);
    if (packagesFile.presence == Presence::unreadable) {
        unreadable(packages, packagesFile.error);
    } else if (packagesFile.presence == Presence::present) {
        for (std::string_view line : text::splitLines(packagesFile.bytes)) {
            addOnce(files.rebootPackages, text::shown(text::trimWhiteSpaceAndLineBreaks(line), 256));
        }
        // Tells the caller that `rebootPackages` may be incomplete; the names it does hold come
        // from whole lines.
        files.rebootPackagesTruncated = packagesFile.truncated;
    }
    return files;
}

}  // namespace lullwick::linuxrestart
