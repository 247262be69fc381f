#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Types.h"

// Who holds the package manager's lock right now, read without root from /proc/locks:
// the kernel lists every file lock with the holder's pid and the locked file's device
// and inode, so matching the inodes of the dpkg and apt lock files names the holder.
namespace lullwick::linuxrestart {

// One line of /proc/locks, e.g.
//   "1: POSIX  ADVISORY  WRITE 1234 08:01:1311247 0 EOF"
//   "1: -> FLOCK  ADVISORY  WRITE 4321 00:1a:345 0 EOF"   (a waiter blocked on lock 1)
struct ProcLockLine {
    std::int64_t id = 0;
    bool blockedWaiter = false;  // a "->" line: waiting for the lock above it
    std::string kind;            // POSIX, FLOCK, OFDLCK, LEASE, DELEG, ACCESS, …
    std::string mode;            // ADVISORY, MANDATORY (leases: ACTIVE, BREAKING, BREAKER)
    std::string access;          // READ, WRITE, UNLCK, …
    std::optional<Pid> pid;      // absent for -1 (open-file-description locks)
    bool hasInode = false;       // false for "<none>:0"
    unsigned deviceMajor = 0;    // written in hex by the kernel
    unsigned deviceMinor = 0;
    std::uint64_t inode = 0;     // written in decimal

    bool operator==(const ProcLockLine&) const = default;
};

// Absent when the line does not have the kernel's shape.
std::optional<ProcLockLine> parseProcLockLine(std::string_view line);

struct PackageLockPaths {
    std::string procRoot = "/proc";  // /proc/locks and /proc/PID/… are read under it
    std::vector<std::string> lockFiles{
        "/var/lib/dpkg/lock-frontend", "/var/lib/dpkg/lock",
        "/var/lib/apt/lists/lock", "/var/cache/apt/archives/lock"};
};

struct LockHolder {
    std::string lockFile;
    std::string kind;    // as /proc/locks says: POSIX, FLOCK, OFDLCK
    std::string access;  // READ or WRITE
    std::optional<Pid> pid;
    std::optional<std::string> comm;         // /proc/PID/comm
    std::optional<std::string> commandLine;  // /proc/PID/cmdline, arguments joined by spaces
    std::vector<Pid> waiters;                // processes blocked waiting for this lock
    // Whose worker it is: a package manager's child holds the lock for it.
    std::optional<Pid> parentPid = std::nullopt;
    std::optional<std::string> parentComm = std::nullopt;

    bool operator==(const LockHolder&) const = default;
};

struct PackageLockScan {
    // False when /proc/locks could not be read: then nothing is known about the lock.
    bool locksReadable = false;
    std::string locksError;                 // the reason, when it could not be read
    std::vector<LockHolder> holders;        // lock files held right now, in lockFiles order
    std::vector<std::string> absentFiles;   // lock files that are not there (no such package manager)
    std::size_t unparsedLines = 0;          // lines of /proc/locks that did not parse

    bool operator==(const PackageLockScan&) const = default;
};

PackageLockScan scanPackageLocks(const PackageLockPaths& paths = {});

}  // namespace lullwick::linuxrestart
