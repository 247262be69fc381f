#pragma once

// What the tests of LinuxDesktopReader share: the locks of an ordinary GNOME laptop and
// Plasma 6 desktop for the mock services to answer, and a reader kept off the machine's
// own /proc and desktop entries.

#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "../support/TempDir.h"
#include "linux/LinuxDesktopReader.h"
#include "support/LinuxBusFixture.h"

namespace lullwick::testing {

// The locks a GNOME laptop shows on an ordinary day, with a package update and a
// systemd-inhibit wrapped command on top.
inline const std::vector<linuxdesktop::LogindInhibitor> kLogindRows = {
    {"sleep", "NetworkManager", "NetworkManager needs to turn off networks", "delay", 0, 812},
    {"sleep", "ModemManager", "ModemManager needs to reset devices", "delay", 0, 845},
    {"sleep", "UPower", "Pause device polling", "delay", 0, 901},
    {"sleep", "GNOME Shell", "GNOME needs to lock the screen", "delay", 1000, 1711},
    {"handle-lid-switch", "gsd-power", "External monitor attached or configuration changed recently", "block", 1000, 2004},
    {"handle-power-key:handle-suspend-key:handle-hibernate-key", "gsd-media-keys", "GNOME handling keypresses", "block",
     1000, 2010},
    {"shutdown", "Unattended Upgrades Shutdown", "Stop ongoing upgrades or perform upgrades before shutdown", "delay", 0,
     733},
    {"shutdown:idle", "PackageKit", "Package Update in Progress", "block", 0, 3120},
    {"sleep:idle", "alice", "user session inhibited", "block", 1000, 1650},
    {"idle:sleep:shutdown", "rsync -a /home/alice /media/backup", "Unknown reason", "block", 1000, 4242},
};

inline const std::vector<testsupport::LinuxBusFixture::Kde6Row> kKde6Rows = {
    {"idle", "firefox", "Playing video", "block", 3},
    {"sleep", "org.kde.discover", "Updating software", "block", 3},
    {"sleep:idle", "vlc", "Playing some media.", "block", 2},
    {"idle", "steam", "Playing a game", "block", 1},
};

// Options that keep the machine's own /proc and desktop entries out of a comparison.
inline linuxbus::ReaderOptions isolated(const TempDir& dir,
                                        std::chrono::milliseconds timeout = std::chrono::milliseconds(2000)) {
    linuxbus::ReaderOptions options;
    options.callTimeout = timeout;
    options.procRoot = std::filesystem::path(dir.path()) / "proc";
    options.applicationDirs = {std::filesystem::path(dir.path()) / "applications"};
    options.nameKeys = {"Name"};
    std::filesystem::create_directories(options.procRoot);
    return options;
}

inline const linuxdesktop::SourceStatus& status(const linuxdesktop::LinuxReading& reading, linuxdesktop::SourceId id) {
    for (const linuxdesktop::SourceStatus& s : reading.sources) {
        if (s.id == id) return s;
    }
    throw std::runtime_error("source missing from the reading");
}

// Reads until `done` holds or five seconds pass; the last reading either way.
inline linuxdesktop::LinuxReading readUntil(const linuxbus::ReaderOptions& options,
                                            const std::function<bool(const linuxdesktop::LinuxReading&)>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    linuxdesktop::LinuxReading reading = linuxbus::LinuxDesktopReader(options).read();
    while (!done(reading) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        reading = linuxbus::LinuxDesktopReader(options).read();
    }
    return reading;
}

}  // namespace lullwick::testing
