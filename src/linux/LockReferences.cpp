#include "linux/LockReferences.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <utility>

#include "base/Text.h"
#include "linux/ProcessAttribution.h"

namespace lullwick::linuxbus {

namespace fs = std::filesystem;

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::uint32_t> number(std::string_view text) {
    const std::optional<std::int64_t> value = text::parseInt64(text);
    if (!value || *value < 0 || *value > std::int64_t(UINT32_MAX)) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

Timestamp fromTimespec(const struct timespec& time) {
    return Timestamp(std::chrono::duration_cast<Timestamp::duration>(std::chrono::seconds(time.tv_sec) +
                                                                     std::chrono::nanoseconds(time.tv_nsec)));
}

struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    auto operator<=>(const FileId&) const = default;
};

// A lock file with what its FIFO says.
struct Reference {
    LockFile file;
    std::optional<FileId> fifo;
    std::optional<Timestamp> made;
    bool taken = false;  // tied to a row already
};

std::vector<Reference> readReferences(const fs::path& inhibitDir) {
    std::vector<Reference> references;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(inhibitDir, error)) {
        const fs::path& path = entry.path();
        if (text::endsWith(path.filename().native(), ".ref")) continue;
        const std::optional<std::string> content = readSmallFile(path, 64 * 1024);
        if (!content) continue;
        std::optional<LockFile> file = parseLockFile(*content);
        if (!file) continue;
        Reference reference{std::move(*file), std::nullopt, std::nullopt, false};
        // The FIFO by its name in this folder: its path is written as logind sees it.
        const std::string_view name = text::baseName(reference.file.fifo);
        struct stat info {};
        if (!name.empty() && ::stat((inhibitDir / std::string(name)).c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) {
            reference.fifo = FileId{info.st_dev, info.st_ino};
            // Made with the lock and never written to: its modification time is the lock's.
            reference.made = fromTimespec(info.st_mtim);
        }
        references.push_back(std::move(reference));
    }
    return references;
}

bool sameLock(const LockFile& file, const linuxdesktop::LogindInhibitor& row) {
    return file.what == row.what && file.who == row.who && file.why == row.why && file.mode == row.mode &&
           file.uid == row.uid && file.pid == row.pid;
}

// Every process under procRoot with an open file among `wanted`, by the file it holds.
// Another user's processes can't be looked into without privileges: they are skipped.
std::map<FileId, std::vector<std::uint32_t>> openedBy(const fs::path& procRoot, const std::set<FileId>& wanted) {
    std::map<FileId, std::vector<std::uint32_t>> found;
    DIR* proc = ::opendir(procRoot.c_str());
    if (!proc) return found;
    while (const dirent* process = ::readdir(proc)) {
        const std::optional<std::uint32_t> pid = number(process->d_name);
        if (!pid) continue;
        const fs::path fdDir = procRoot / process->d_name / "fd";
        DIR* fds = ::opendir(fdDir.c_str());
        if (!fds) continue;
        while (const dirent* fd = ::readdir(fds)) {
            if (fd->d_name[0] == '.') continue;
            // The holder keeps the write end; logind itself keeps the read end, to learn
            // when the last holder lets go. A /proc fd link's mode says how it was opened.
            const fs::path link = fdDir / fd->d_name;
            struct stat how {};
            if (::lstat(link.c_str(), &how) != 0 || (how.st_mode & S_IWUSR) == 0) continue;
            struct stat info {};
            if (::stat(link.c_str(), &info) != 0 || !S_ISFIFO(info.st_mode)) continue;
            const FileId id{info.st_dev, info.st_ino};
            if (!wanted.count(id)) continue;
            std::vector<std::uint32_t>& holders = found[id];
            if (std::find(holders.begin(), holders.end(), *pid) == holders.end()) holders.push_back(*pid);
        }
        ::closedir(fds);
    }
    ::closedir(proc);
    for (auto& [id, holders] : found) std::sort(holders.begin(), holders.end());
    return found;
}

}  // namespace

std::string unescapeC(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        switch (c) {
            case 'a': out += '\a'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'v': out += '\v'; break;
            case 'x':
                if (i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
                    out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
                    i += 2;
                } else {
                    out += "\\x";
                }
                break;
            default:
                if (c >= '0' && c <= '7' && i + 2 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '7' &&
                    text[i + 2] >= '0' && text[i + 2] <= '7') {
                    out += static_cast<char>((c - '0') * 64 + (text[i + 1] - '0') * 8 + (text[i + 2] - '0'));
                    i += 2;
                } else {
                    out += c;  // \\ \" \' and anything else stand for themselves
                }
        }
    }
    return out;
}

std::optional<LockFile> parseLockFile(std::string_view text) {
    LockFile file;
    bool hasWhat = false, hasMode = false, hasUid = false, hasPid = false;
    for (std::string_view line : text::splitLines(text)) {
        if (line.empty() || line.front() == '#') continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        if (key == "WHAT") {
            file.what = value;
            hasWhat = true;
        } else if (key == "MODE") {
            file.mode = value;
            hasMode = true;
        } else if (key == "WHO") {
            file.who = unescapeC(value);
        } else if (key == "WHY") {
            file.why = unescapeC(value);
        } else if (key == "FIFO") {
            file.fifo = value;
        } else if (key == "UID" || key == "PID") {
            const std::optional<std::uint32_t> id = number(value);
            if (!id) return std::nullopt;
            (key == "UID" ? file.uid : file.pid) = *id;
            (key == "UID" ? hasUid : hasPid) = true;
        }
    }
    if (!hasWhat || !hasMode || !hasUid || !hasPid) return std::nullopt;
    return file;
}

std::optional<Timestamp> bootTime(std::string_view procStat) {
    for (std::string_view line : text::splitLines(procStat)) {
        if (!text::startsWith(line, "btime ")) continue;
        const std::optional<std::int64_t> seconds = text::parseInt64(text::trimWhiteSpace(line.substr(6)));
        if (!seconds || *seconds <= 0) return std::nullopt;
        return Timestamp(std::chrono::seconds(*seconds));
    }
    return std::nullopt;
}

namespace {

// The fields of /proc/PID/stat after the command's name, which is in parentheses and may
// hold spaces and parentheses of its own: they begin after the last ")". The first is
// field 3 (the state).
std::vector<std::string_view> fieldsAfterName(std::string_view pidStat) {
    std::vector<std::string_view> fields;
    const std::size_t close = pidStat.rfind(')');
    if (close == std::string_view::npos) return fields;
    for (std::string_view piece : text::split(pidStat.substr(close + 1), " ")) {
        piece = text::trimWhiteSpace(piece);
        if (!piece.empty()) fields.push_back(piece);
    }
    return fields;
}

}  // namespace

std::optional<std::uint32_t> processParent(std::string_view pidStat) {
    const std::vector<std::string_view> fields = fieldsAfterName(pidStat);
    if (fields.size() < 2) return std::nullopt;
    const std::optional<std::uint32_t> parent = number(fields[1]);
    if (!parent || *parent == 0) return std::nullopt;
    return parent;
}

std::optional<Timestamp> processStart(std::string_view pidStat, Timestamp boot, long ticksPerSecond) {
    if (ticksPerSecond <= 0) return std::nullopt;
    const std::vector<std::string_view> fields = fieldsAfterName(pidStat);
    // Field 22 (starttime) is the 20th after the name.
    if (fields.size() < 20) return std::nullopt;
    const std::optional<std::int64_t> ticks = text::parseInt64(fields[19]);
    if (!ticks || *ticks < 0) return std::nullopt;
    const auto sinceBoot = std::chrono::duration_cast<Timestamp::duration>(
        std::chrono::duration<double>(static_cast<double>(*ticks) / static_cast<double>(ticksPerSecond)));
    return boot + sinceBoot;
}

void attachLockReferences(linuxdesktop::LinuxReading& reading, const fs::path& inhibitDir, const fs::path& procRoot) {
    if (reading.logindInhibitors.empty()) return;
    std::vector<Reference> references = readReferences(inhibitDir);

    reading.lockFacts.assign(reading.logindInhibitors.size(), {});
    std::set<FileId> orphaned;  // the references of locks whose pid has ended
    std::vector<std::pair<std::size_t, FileId>> gone;
    for (std::size_t i = 0; i < reading.logindInhibitors.size(); ++i) {
        const linuxdesktop::LogindInhibitor& row = reading.logindInhibitors[i];
        linuxdesktop::LockFacts& facts = reading.lockFacts[i];
        if (row.pid != 0) {
            std::error_code error;
            facts.holderGone = !fs::exists(procRoot / std::to_string(row.pid), error) && !error;
        }
        auto it = std::find_if(references.begin(), references.end(),
                               [&row](const Reference& r) { return !r.taken && sameLock(r.file, row); });
        if (it == references.end()) continue;
        it->taken = true;
        facts.takenAt = it->made;
        if (facts.holderGone && it->fifo) {
            orphaned.insert(*it->fifo);
            gone.emplace_back(i, *it->fifo);
        }
    }
    if (orphaned.empty()) return;
    const std::map<FileId, std::vector<std::uint32_t>> holders = openedBy(procRoot, orphaned);
    for (const auto& [index, fifo] : gone) {
        if (const auto it = holders.find(fifo); it != holders.end()) reading.lockFacts[index].holders = it->second;
    }
}

}  // namespace lullwick::linuxbus
