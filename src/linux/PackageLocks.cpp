#include "linux/PackageLocks.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "linux/LinuxWords.h"
#include "linux/LockReferences.h"
#include "base/Text.h"

namespace lullwick::linuxrestart {

namespace {

// Command lines are shown, not kept whole: a few kilobytes say who it is.
constexpr std::size_t kMaxCommandLine = 4096;

std::optional<unsigned> hexNumber(std::string_view s) {
    if (s.empty() || s.size() > 8) return std::nullopt;
    unsigned value = 0;
    for (char c : s) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        else return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

std::optional<std::uint64_t> decimalNumber(std::string_view s) {
    if (s.empty() || s.size() > 20) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        const std::uint64_t next = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (next / 10 != value) return std::nullopt;
        value = next;
    }
    return value;
}

bool isOffset(std::string_view s) { return decimalNumber(s).has_value(); }

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

std::optional<std::string> readSmallFile(const std::string& path, std::size_t maxBytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes(maxBytes, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(maxBytes));
    if (in.bad()) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

struct LockFile {
    std::string path;
    unsigned major = 0;
    unsigned minor = 0;
    std::uint64_t inode = 0;
};

}  // namespace

std::optional<ProcLockLine> parseProcLockLine(std::string_view line) {
    std::vector<std::string_view> parts = words(line);
    if (parts.empty()) return std::nullopt;

    ProcLockLine lock;
    // "12:" alone, or glued to the arrow of a waiter in some kernels ("12:->").
    std::string_view head = parts.front();
    const std::size_t colon = head.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    const std::optional<std::int64_t> id = text::parseInt64(head.substr(0, colon));
    if (!id) return std::nullopt;
    lock.id = *id;
    std::string_view rest = head.substr(colon + 1);
    std::size_t next = 1;
    if (!rest.empty()) {
        if (rest != "->") return std::nullopt;
        lock.blockedWaiter = true;
    }
    while (next < parts.size() && parts[next] == "->") {
        lock.blockedWaiter = true;
        ++next;
    }
    // kind, mode, access, pid, device:inode, start, end
    if (parts.size() - next != 7) return std::nullopt;
    lock.kind = std::string(parts[next]);
    lock.mode = std::string(parts[next + 1]);
    lock.access = std::string(parts[next + 2]);

    const std::optional<std::int64_t> pid = text::parseInt64(parts[next + 3]);
    if (!pid || *pid < -1) return std::nullopt;
    if (*pid > 0) lock.pid = *pid;

    const std::string_view where = parts[next + 4];
    if (where == "<none>:0") {
        lock.hasInode = false;
    } else {
        const std::vector<std::string_view> pieces = text::split(where, ":");
        if (pieces.size() != 3) return std::nullopt;
        const std::optional<unsigned> major = hexNumber(pieces[0]);
        const std::optional<unsigned> minor = hexNumber(pieces[1]);
        const std::optional<std::uint64_t> inode = decimalNumber(pieces[2]);
        if (!major || !minor || !inode) return std::nullopt;
        lock.hasInode = true;
        lock.deviceMajor = *major;
        lock.deviceMinor = *minor;
        lock.inode = *inode;
    }
    if (!isOffset(parts[next + 5])) return std::nullopt;
    if (parts[next + 6] != "EOF" && !isOffset(parts[next + 6])) return std::nullopt;
    for (const std::string* word : {&lock.kind, &lock.mode, &lock.access}) {
        if (word->empty() || !text::isValidUtf8(*word)) return std::nullopt;
    }
    return lock;
}

PackageLockScan scanPackageLocks(const PackageLockPaths& paths) {
    PackageLockScan scan;

    std::vector<LockFile> files;
    for (const std::string& path : paths.lockFiles) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            scan.absentFiles.push_back(path);
            continue;
        }
        files.push_back(LockFile{path, ::major(info.st_dev), ::minor(info.st_dev),
                                 static_cast<std::uint64_t>(info.st_ino)});
    }

    const std::string locksPath = paths.procRoot + "/locks";
    std::ifstream in(locksPath);
    if (!in) {
        scan.locksError = locksPath + ": " + linuxwords::fileUnreadable(errno);
        return scan;
    }
    scan.locksReadable = true;

    // Holders in lock-file order; a waiter follows its holder's line.
    std::vector<std::vector<LockHolder>> byFile(files.size());
    std::string line;
    while (std::getline(in, line)) {
        if (text::trimWhiteSpace(line).empty()) continue;
        const std::optional<ProcLockLine> lock = parseProcLockLine(line);
        if (!lock) {
            ++scan.unparsedLines;
            continue;
        }
        if (!lock->hasInode || lock->access == "UNLCK") continue;
        for (std::size_t i = 0; i < files.size(); ++i) {
            const LockFile& file = files[i];
            if (file.inode != lock->inode || file.major != lock->deviceMajor || file.minor != lock->deviceMinor) {
                continue;
            }
            if (lock->blockedWaiter) {
                if (!byFile[i].empty() && lock->pid) byFile[i].back().waiters.push_back(*lock->pid);
                continue;
            }
            LockHolder holder;
            holder.lockFile = file.path;
            holder.kind = lock->kind;
            holder.access = lock->access;
            holder.pid = lock->pid;
            byFile[i].push_back(std::move(holder));
        }
    }
    if (in.bad()) {
        scan.locksReadable = false;
        scan.locksError = locksPath + ": " + linuxwords::fileUnreadable(errno);
        return scan;
    }

    for (std::vector<LockHolder>& holders : byFile) {
        for (LockHolder& holder : holders) {
            if (holder.pid) {
                const std::string base = paths.procRoot + "/" + std::to_string(*holder.pid);
                if (std::optional<std::string> comm = readSmallFile(base + "/comm", 256)) {
                    while (!comm->empty() && comm->back() == '\n') comm->pop_back();
                    if (!comm->empty()) holder.comm = text::shown(*comm, 64);
                }
                if (std::optional<std::string> stat = readSmallFile(base + "/stat", 4096)) {
                    if (const auto parent = linuxbus::processParent(*stat)) {
                        holder.parentPid = *parent;
                        std::optional<std::string> comm =
                            readSmallFile(paths.procRoot + "/" + std::to_string(*parent) + "/comm", 256);
                        while (comm && !comm->empty() && comm->back() == '\n') comm->pop_back();
                        if (comm && !comm->empty()) holder.parentComm = text::shown(*comm, 64);
                    }
                }
                if (std::optional<std::string> cmdline = readSmallFile(base + "/cmdline", kMaxCommandLine)) {
                    while (!cmdline->empty() && cmdline->back() == '\0') cmdline->pop_back();
                    for (char& c : *cmdline) {
                        if (c == '\0') c = ' ';
                    }
                    if (!cmdline->empty()) holder.commandLine = text::shown(*cmdline, kMaxCommandLine);
                }
            }
            scan.holders.push_back(std::move(holder));
        }
    }
    return scan;
}

}  // namespace lullwick::linuxrestart
