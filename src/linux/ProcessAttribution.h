#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linux/LinuxReading.h"

// Who a pid is, from /proc and the desktop entries: the plain-file half of a Linux
// reading. Nothing here runs anything; every name read is only looked up as a file name.
namespace lullwick::linuxbus {

// A small file read to its end, up to `limit` bytes (/proc files report a size of zero);
// absent when it can't be opened or read.
std::optional<std::string> readSmallFile(const std::filesystem::path& file, std::size_t limit);

// The applications folders of the XDG base directories: $XDG_DATA_HOME/applications
// (default ~/.local/share), then each of $XDG_DATA_DIRS (default /usr/local/share:/usr/share).
std::vector<std::filesystem::path> defaultApplicationDirs();
// Flatpak's exported entries, system-wide and the user's own, where a session hasn't put
// them on XDG_DATA_DIRS: the applications folders of /var/lib/flatpak/exports/share and
// ~/.local/share/flatpak/exports/share.
std::vector<std::filesystem::path> flatpakApplicationDirs();
// Whether a folder holds many programs' executables (/usr/bin, /opt): one such tells no
// program from another.
bool isProgramsFolder(std::string_view folder);
// Whether an applications folder is one of Flatpak's exports.
bool isFlatpakExports(const std::filesystem::path& dir);

// The Name keys to try, most specific first, for the message locale of the environment
// (LC_ALL, then LC_MESSAGES, then LANG): "de_DE.UTF-8@euro" gives Name[de_DE@euro],
// Name[de_DE], Name[de@euro], Name[de], then Name.
std::vector<std::string> nameKeysForLocale(std::string_view locale);
std::vector<std::string> nameKeysFromEnvironment();

// systemd's unit-name escapes (\x2d and the like) undone.
std::string unescapeUnitName(std::string_view name);

// The desktop id an application's cgroup names, from the text of /proc/PID/cgroup:
// app-gnome-<id>-<pid>.scope, app-flatpak-<id>-<pid>.scope, and the plain
// app-<id>@<random>.service / app-<id>-<random>.scope that KDE and others use.
std::optional<std::string> desktopIdFromCgroup(std::string_view cgroupText);

// Desktop id → Name, looked up once per id in the given folders, first folder first.
class DesktopNames {
public:
    DesktopNames(std::vector<std::filesystem::path> applicationDirs, std::vector<std::string> nameKeys);

    // The Name of `<id>.desktop`; absent when no folder has the entry, it has no Name, or
    // the id cannot be a file name (empty, a path, "." or "..").
    std::optional<std::string> displayName(const std::string& desktopId);

    // A GNOME app id or KDE application name: a desktop id, or an executable path whose
    // file name is tried as one; for a path no entry is named after, the entry whose Exec
    // runs that program, else whose StartupWMClass is its file name (Chromium and
    // Electron apps give their executable's path).
    struct AppName {
        std::string name;
        bool flatpak = false;  // the entry is one of Flatpak's exports
    };
    std::optional<AppName> appName(const std::string& appId);
    std::optional<std::string> displayNameForAppId(const std::string& appId);

private:
    struct Found {
        std::optional<std::string> name;
        bool flatpak = false;
    };
    const Found& lookUp(const std::string& desktopId);
    // Desktop ids by the program their Exec runs (its path and its file name) and by
    // StartupWMClass lower-cased, made on the first path asked for.
    void indexPrograms();

    std::vector<std::filesystem::path> m_dirs;
    std::vector<std::string> m_nameKeys;
    std::map<std::string, Found> m_cache;
    bool m_indexed = false;
    std::map<std::string, std::string> m_byExecPath;
    std::map<std::string, std::string> m_byExecName;
    std::map<std::string, std::string> m_byWindowClass;
    std::map<std::string, std::string> m_byExecFolder;  // a program's own folder (/opt/google/chrome)
};

// What procRoot/PID says about one pid; a fact that cannot be read stays empty.
linuxdesktop::RunningProcess readRunningProcess(const std::filesystem::path& procRoot, std::uint32_t pid,
                                            DesktopNames& names);

// The login name of a uid, absent when the user database does not know it.
std::optional<std::string> userName(std::uint32_t uid);

}  // namespace lullwick::linuxbus
