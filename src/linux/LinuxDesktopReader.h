#pragma once

#include <chrono>
#include <filesystem>
#include <vector>

#include "linux/LinuxReading.h"

// Reads the real Linux system into a LinuxReading: logind on the system bus, GNOME's
// session manager and KDE's PowerDevil on the session bus, and /proc plus the desktop
// entries for who each pid is. Every bus string is kept as text and nothing is run.
namespace lullwick::linuxbus {

struct ReaderOptions {
    // Every bus call, and reaching each bus, is bounded by this. A source that times out
    // is given up on at once, so a read waits at most about one timeout for each of the
    // two buses and each of the three sources.
    std::chrono::milliseconds callTimeout{2000};
    // All the bus calls of one reading together end by this; a source not read by then
    // is named as not read.
    std::chrono::milliseconds readingTimeLimit{5000};
    std::filesystem::path procRoot{"/proc"};
    // Where logind keeps a file and a reference FIFO for each lock: when it was taken, and
    // who holds it once its recorded pid has ended.
    std::filesystem::path inhibitDir{"/run/systemd/inhibit"};
    // Empty: $XDG_DATA_HOME/applications then each $XDG_DATA_DIRS/applications
    // (default /usr/local/share:/usr/share).
    std::vector<std::filesystem::path> applicationDirs;
    // Keys tried for an entry's display name, most specific first; empty: from the
    // message locale of the environment (see nameKeysFromEnvironment).
    std::vector<std::string> nameKeys;
};

class LinuxDesktopReader {
public:
    explicit LinuxDesktopReader(ReaderOptions options = {});

    // One full reading. Never throws, never waits past the timeouts: a source that is
    // not there is `absent`, one that answers wrongly is `failed` with the bus's text.
    linuxdesktop::LinuxReading read() const;

private:
    ReaderOptions m_options;
};

}  // namespace lullwick::linuxbus
