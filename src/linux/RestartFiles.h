#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The files that say an update waits for a restart, or that a restart is due: an offline
// update (/system-update, PackageKit's prepared-update) and Debian's /run/reboot-required
// with the packages that asked for it. Everything is read under a root folder, so a test
// can lay out its own.
namespace lullwick::linuxrestart {

struct RestartFiles {
    // /system-update: systemd starts the offline update at the next boot when it exists.
    bool systemUpdatePresent = false;
    std::optional<std::string> systemUpdateTarget;  // where the link points, when it is one
    // /var/lib/PackageKit/prepared-update: updates downloaded and prepared for a restart.
    bool preparedUpdatePresent = false;
    std::vector<std::string> preparedPackages;  // package names from its prepared_ids

    bool rebootRequired = false;              // /run/reboot-required
    std::vector<std::string> rebootPackages;  // /run/reboot-required.pkgs, each once, in order
    bool rebootPackagesTruncated = false;     // the list was longer than the bounded read

    // Files that exist but could not be read: "path: reason".
    std::vector<std::string> unreadable;

    bool operator==(const RestartFiles&) const = default;
};

inline constexpr std::size_t kMaxRestartFileBytes = 64 * 1024;

// `root` is the folder the absolute paths are taken under ("/" for the real system).
RestartFiles readRestartFiles(const std::string& root = "/", std::size_t maxBytes = kMaxRestartFileBytes);

}  // namespace lullwick::linuxrestart
