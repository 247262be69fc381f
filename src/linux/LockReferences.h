#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Types.h"
#include "linux/LinuxReading.h"

// What logind's own files say of its locks, beyond what ListInhibitors gives: when each
// was taken, and which process holds it when the pid logind recorded has ended. logind
// keeps, for each lock, a small file of its fields and a FIFO (the lock's reference)
// whose write end its holder keeps open; the lock ends when the last copy of that end
// closes. Nothing here runs anything: files are read and stat'ed only.
namespace lullwick::linuxbus {

// One of logind's lock files as it wrote it (systemd 252: KEY=VALUE lines, WHO and WHY
// with C escapes). logind calls the format private: a file that doesn't read this way is
// skipped, and its lock simply stays without these facts.
struct LockFile {
    std::string what;
    std::string who;
    std::string why;
    std::string mode;
    std::uint32_t uid = 0;
    std::uint32_t pid = 0;
    std::string fifo;  // the reference's path as logind wrote it

    bool operator==(const LockFile&) const = default;
};

std::optional<LockFile> parseLockFile(std::string_view text);

// systemd's C escapes undone: \n, \t, \\, \", \xNN, \NNN (octal) and the like.
std::string unescapeC(std::string_view text);

// The time of the boot, from the btime line of the text of /proc/stat.
std::optional<Timestamp> bootTime(std::string_view procStat);
// When a process started, from the text of /proc/PID/stat (its 22nd field, in clock
// ticks after the boot).
std::optional<Timestamp> processStart(std::string_view pidStat, Timestamp boot, long ticksPerSecond);

// The parent of a process, from the text of /proc/PID/stat (its 4th field); absent for
// none (0) or a text not of that shape.
std::optional<std::uint32_t> processParent(std::string_view pidStat);

// Fills each lock's takenAt, and holderGone and holders where its pid has ended, from
// the lock files in `inhibitDir` and the open files of the processes under `procRoot`.
// A lock is tied to the first file of the same fields; the FIFO is looked for in
// `inhibitDir` by its file name, so a folder seen through another mount namespace
// (/proc/PID/root/run/systemd/inhibit) serves too.
void attachLockReferences(linuxdesktop::LinuxReading& reading, const std::filesystem::path& inhibitDir,
                          const std::filesystem::path& procRoot);

}  // namespace lullwick::linuxbus
