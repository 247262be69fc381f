#include "linux/ProcessAttribution.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <cstdlib>
#include <system_error>

#include "linux/DesktopEntry.h"
#include "base/Text.h"

namespace lullwick::linuxbus {

namespace fs = std::filesystem;

// /proc files report a size of zero, so read until the end, up to a bound: comm is at
// most 16 bytes, a cgroup file a few lines.
std::optional<std::string> readSmallFile(const fs::path& file, std::size_t limit) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[4096];
    bool failed = false;
    while (text.size() < limit) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            failed = true;
            break;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (failed) return std::nullopt;
    if (text.size() > limit) text.resize(limit);
    return text;
}

namespace {

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

bool usableAsFileName(const std::string& id) {
    return !id.empty() && id != "." && id != ".." && id.find('/') == std::string::npos &&
           id.find('\0') == std::string::npos;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One unit name of the form app[-<launcher>]-<id>[@<random>].service or
// app[-<launcher>]-<id>-<random>.scope. Dashes inside the id are escaped as \x2d, so a
// plain dash always separates the parts.
std::optional<std::string> desktopIdFromUnit(std::string_view unit) {
    if (unit.substr(0, 4) != "app-") return std::nullopt;
    std::string_view body;
    bool scope = false;
    if (text::endsWith(unit, ".service")) {
        body = unit.substr(4, unit.size() - 4 - 8);
        if (const std::size_t at = body.find('@'); at != std::string_view::npos) body = body.substr(0, at);
    } else if (text::endsWith(unit, ".scope")) {
        body = unit.substr(4, unit.size() - 4 - 6);
        scope = true;
    } else {
        return std::nullopt;
    }
    std::vector<std::string_view> parts = split(body, '-');
    if (scope) {
        if (parts.size() < 2 || parts.back().empty()) return std::nullopt;
        parts.pop_back();  // the pid or random part
    }
    std::string_view id;
    if (parts.size() == 1) {
        id = parts[0];
    } else if (parts.size() == 2 && !parts[0].empty()) {
        id = parts[1];  // after the launcher: gnome, flatpak, …
    } else {
        return std::nullopt;
    }
    if (id.empty()) return std::nullopt;
    // The escapes can spell any byte: an id that cannot be a file name ("..", one with a
    // slash) names no desktop entry, and is not passed on as one.
    std::string unescaped = unescapeUnitName(id);
    if (!usableAsFileName(unescaped)) return std::nullopt;
    return unescaped;
}

}  // namespace

std::vector<fs::path> defaultApplicationDirs() {
    std::vector<fs::path> dirs;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome && fs::path(dataHome).is_absolute()) {
        dirs.push_back(fs::path(dataHome) / "applications");
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        dirs.push_back(fs::path(home) / ".local/share/applications");
    }
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    const std::string_view list = (dataDirs && *dataDirs) ? dataDirs : "/usr/local/share:/usr/share";
    for (std::string_view dir : split(list, ':')) {
        // Relative entries are ignored, as the base directory rules ask.
        if (!dir.empty() && dir.front() == '/') dirs.push_back(fs::path(dir) / "applications");
    }
    return dirs;
}

std::vector<std::string> nameKeysForLocale(std::string_view locale) {
    std::vector<std::string> keys;
    std::string_view modifier;
    if (const std::size_t at = locale.find('@'); at != std::string_view::npos) {
        modifier = locale.substr(at + 1);
        locale = locale.substr(0, at);
    }
    if (const std::size_t dot = locale.find('.'); dot != std::string_view::npos) locale = locale.substr(0, dot);
    std::string_view lang = locale;
    std::string_view country;
    if (const std::size_t underscore = locale.find('_'); underscore != std::string_view::npos) {
        lang = locale.substr(0, underscore);
        country = locale.substr(underscore + 1);
    }
    if (!lang.empty() && lang != "C" && lang != "POSIX") {
        const std::string base(lang);
        const std::string withCountry = country.empty() ? std::string() : base + "_" + std::string(country);
        const std::string mod = modifier.empty() ? std::string() : "@" + std::string(modifier);
        if (!withCountry.empty() && !mod.empty()) keys.push_back("Name[" + withCountry + mod + "]");
        if (!withCountry.empty()) keys.push_back("Name[" + withCountry + "]");
        if (!mod.empty()) keys.push_back("Name[" + base + mod + "]");
        keys.push_back("Name[" + base + "]");
    }
    keys.push_back("Name");
    return keys;
}

std::vector<std::string> nameKeysFromEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return nameKeysForLocale(value);
    }
    return nameKeysForLocale("");
}

std::string unescapeUnitName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
            const int high = hexValue(name[i + 2]);
            const int low = hexValue(name[i + 3]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 3;
                continue;
            }
        }
        out += name[i];
    }
    return out;
}

std::optional<std::string> desktopIdFromCgroup(std::string_view cgroupText) {
    // Each line is hierarchy-id:controllers:path; the unified hierarchy's line (0::) is
    // the one systemd names applications in, but any line naming one will do.
    for (std::string_view line : split(cgroupText, '\n')) {
        const std::size_t first = line.find(':');
        if (first == std::string_view::npos) continue;
        const std::size_t second = line.find(':', first + 1);
        if (second == std::string_view::npos) continue;
        const std::vector<std::string_view> components = split(line.substr(second + 1), '/');
        for (auto it = components.rbegin(); it != components.rend(); ++it) {
            if (auto id = desktopIdFromUnit(*it)) return id;
        }
    }
    return std::nullopt;
}

DesktopNames::DesktopNames(std::vector<fs::path> applicationDirs, std::vector<std::string> nameKeys)
    : m_dirs(std::move(applicationDirs)), m_nameKeys(std::move(nameKeys)) {}

const DesktopNames::Found& DesktopNames::lookUp(const std::string& desktopId) {
    if (auto it = m_cache.find(desktopId); it != m_cache.end()) return it->second;
    Found found;
    if (usableAsFileName(desktopId)) {
        for (const fs::path& dir : m_dirs) {
            const fs::path file = dir / (desktopId + ".desktop");
            std::error_code error;
            if (!fs::is_regular_file(file, error)) continue;
            // The first folder holding the entry decides, as it shadows the later ones.
            const auto group = desktopentry::readMainGroup(file);
            for (const std::string& key : m_nameKeys) {
                auto value = group.find(key);
                if (value == group.end()) continue;
                std::string name = desktopentry::unescape(value->second);
                if (name.empty()) continue;
                found.name = std::move(name);
                break;
            }
            found.flatpak = isFlatpakExports(dir);
            break;
        }
    }
    return m_cache.emplace(desktopId, std::move(found)).first->second;
}

std::optional<std::string> DesktopNames::displayName(const std::string& desktopId) { return lookUp(desktopId).name; }

void DesktopNames::indexPrograms() {
    m_indexed = true;
    std::set<std::string> seen;  // desktop ids, the first folder's entry shadowing the rest
    for (const fs::path& dir : m_dirs) {
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
            const std::string file = entry.path().filename().string();
            if (!text::endsWith(file, ".desktop")) continue;
            const std::string id = file.substr(0, file.size() - 8);
            if (!seen.insert(id).second) continue;
            const auto group = desktopentry::readMainGroup(entry.path());
            if (auto exec = group.find("Exec"); exec != group.end()) {
                const auto arguments = desktopentry::execArguments(desktopentry::unescape(exec->second));
                if (arguments && !arguments->empty()) {
                    const std::string& program = arguments->front();
                    m_byExecName.emplace(std::string(text::baseName(program)), id);
                    if (text::startsWith(program, "/")) {
                        m_byExecPath.emplace(program, id);
                        // A launcher in /usr/bin is often a link into the program's own
                        // folder, where the real executable that asks lies beside it
                        // (/usr/bin/google-chrome-stable → /opt/google/chrome/google-chrome,
                        // beside /opt/google/chrome/chrome).
                        std::error_code ignored;
                        const fs::path real = fs::canonical(program, ignored);
                        if (!real.empty()) {
                            m_byExecPath.emplace(real.string(), id);
                            const std::string folder = real.parent_path().string();
                            if (!isProgramsFolder(folder)) m_byExecFolder.emplace(folder, id);
                        }
                    }
                }
            }
            if (auto wmClass = group.find("StartupWMClass"); wmClass != group.end()) {
                m_byWindowClass.emplace(text::lowercased(desktopentry::unescape(wmClass->second)), id);
            }
        }
    }
}

std::optional<DesktopNames::AppName> DesktopNames::appName(const std::string& appId) {
    std::string id(text::baseName(appId));
    if (text::endsWith(id, ".desktop")) id.resize(id.size() - 8);
    const auto named = [this](const std::string& desktopId) -> std::optional<AppName> {
        const Found& found = lookUp(desktopId);
        if (!found.name) return std::nullopt;
        return AppName{*found.name, found.flatpak};
    };
    if (auto name = named(id)) return name;
    if (!text::startsWith(appId, "/")) return std::nullopt;
    if (!m_indexed) indexPrograms();
    const std::string folder = fs::path(appId).parent_path().string();
    const std::pair<const std::map<std::string, std::string>*, std::string> tries[] = {
        {&m_byExecPath, appId},
        {&m_byExecName, id},
        {&m_byWindowClass, text::lowercased(id)},
        {&m_byExecFolder, isProgramsFolder(folder) ? std::string() : folder},
    };
    for (const auto& [index, key] : tries) {
        if (key.empty()) continue;
        if (auto it = index->find(key); it != index->end()) {
            if (auto name = named(it->second)) return name;
        }
    }
    return std::nullopt;
}

std::optional<std::string> DesktopNames::displayNameForAppId(const std::string& appId) {
    if (auto name = appName(appId)) return name->name;
    return std::nullopt;
}

bool isProgramsFolder(std::string_view folder) {
    for (std::string_view shared : {"/usr/bin", "/bin", "/usr/local/bin", "/usr/sbin", "/sbin", "/usr/games",
                                    "/usr/libexec", "/usr/lib", "/opt", "/snap/bin"}) {
        if (folder == shared) return true;
    }
    return false;
}

std::vector<fs::path> flatpakApplicationDirs() {
    std::vector<fs::path> dirs;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome && fs::path(dataHome).is_absolute()) {
        dirs.push_back(fs::path(dataHome) / "flatpak/exports/share/applications");
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        dirs.push_back(fs::path(home) / ".local/share/flatpak/exports/share/applications");
    }
    dirs.emplace_back("/var/lib/flatpak/exports/share/applications");
    return dirs;
}

bool isFlatpakExports(const fs::path& dir) {
    return text::endsWith(dir.lexically_normal().string(), "flatpak/exports/share/applications") ||
           text::endsWith(dir.lexically_normal().string(), "flatpak/exports/share/applications/");
}

namespace {

// The kernel keeps 15 bytes of a process's name; a name that long may have been cut.
constexpr std::size_t kCommBytes = 15;

// The whole name of a process whose comm was cut: the executable's file name, else the
// first word of its command line, when it begins with the comm.
std::optional<std::string> wholeName(const fs::path& dir, const std::string& comm) {
    const auto completes = [&](std::string_view name) { return name.size() > comm.size() && text::startsWith(name, comm); };
    std::error_code error;
    const fs::path exe = fs::read_symlink(dir / "exe", error);
    if (!error && completes(text::baseName(exe.native()))) return std::string(text::baseName(exe.native()));
    // Only when the executable can't say: the command line is read too.
    if (auto cmdline = readSmallFile(dir / "cmdline", 64 * 1024)) {
        const std::string_view first = text::baseName(std::string_view(*cmdline).substr(0, cmdline->find('\0')));
        if (completes(first)) return std::string(first);
    }
    return std::nullopt;
}

}  // namespace

linuxdesktop::RunningProcess readRunningProcess(const fs::path& procRoot, std::uint32_t pid, DesktopNames& names) {
    linuxdesktop::RunningProcess facts;
    const fs::path dir = procRoot / std::to_string(pid);
    if (auto comm = readSmallFile(dir / "comm", 4096)) {
        if (!comm->empty() && comm->back() == '\n') comm->pop_back();
        if (comm->size() == kCommBytes) {
            if (auto whole = wholeName(dir, *comm)) *comm = std::move(*whole);
        }
        facts.comm = std::move(*comm);
    }
    struct stat info {};
    if (::stat(dir.c_str(), &info) == 0) facts.uid = static_cast<std::uint32_t>(info.st_uid);
    if (auto cgroup = readSmallFile(dir / "cgroup", 64 * 1024)) {
        facts.desktopId = desktopIdFromCgroup(*cgroup);
        if (facts.desktopId) facts.displayName = names.displayName(*facts.desktopId);
    }
    return facts;
}

std::optional<std::string> userName(std::uint32_t uid) {
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::size_t size = suggested > 0 ? static_cast<std::size_t>(suggested) : 16384;
    for (int attempt = 0; attempt < 6; ++attempt, size *= 4) {
        std::string buffer(size, '\0');
        struct passwd entry {};
        struct passwd* result = nullptr;
        const int rc = ::getpwuid_r(static_cast<uid_t>(uid), &entry, buffer.data(), buffer.size(), &result);
        if (rc == ERANGE) continue;
        if (rc != 0 || result == nullptr || result->pw_name == nullptr) return std::nullopt;
        return std::string(result->pw_name);
    }
    return std::nullopt;
}

}  // namespace lullwick::linuxbus
