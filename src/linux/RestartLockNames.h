#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/Types.h"
#include "linux/LinuxReading.h"

// How the restart cards name what a reading holds: a user, a process, a logind lock's
// holder and reason; and which of logind's locks are a shutdown's, and of what kind.
// Shared by the cards of the locks, of a package operation, of the sessions and of what
// could not be seen.
namespace lullwick::linuxrestart {

// “text”, in the quotation marks a card puts around what a program said.
std::string quoted(std::string_view text);

const linuxdesktop::SourceStatus* sourceOf(const linuxdesktop::LinuxReading& reading, linuxdesktop::SourceId id);

// The user as the Restart tab names them: by name, else by uid.
std::string shownUserName(const linuxdesktop::LinuxReading& reading, std::uint32_t uid);

std::optional<std::string> commOf(const linuxdesktop::LinuxReading& reading, std::uint32_t pid);

// A logind lock with where it stands in the reading, for the facts kept beside it.
struct Lock {
    const linuxdesktop::LogindInhibitor* row = nullptr;
    std::size_t index = 0;
};

// The holder as the Summary names it: the application's own name, else the who it gave,
// unless that is only its user's login name, which says less than the program.
std::string whoOf(const linuxdesktop::LinuxReading& reading, const Lock& lock);

// ", started by packagekitd, pid 1234" for a worker another program started; nothing for
// one started by the system (pid 1) or of a parent not known.
std::string startedBy(Pid parentPid, const std::optional<std::string>& parentComm);

// "PackageKit (pid 1234, process “packagekitd”)": the process that holds it now, and
// which of `related` started it (a package manager's worker, by the program it works for).
std::string holderOf(const linuxdesktop::LinuxReading& reading, const Lock& lock, const std::set<Pid>& related = {});

std::string reasonOf(const linuxdesktop::LogindInhibitor& lock);

bool isBlock(const linuxdesktop::LogindInhibitor& lock);

// gnome-session's one lock for the apps of its list: named after the session's user.
bool isGnomeMirror(const linuxdesktop::LinuxReading& reading, const linuxdesktop::LogindInhibitor& lock);

// The shutdown locks that stand for themselves: this session's gnome-session lock is left
// out when GNOME's own list, which names the real holders, was read.
std::vector<Lock> shutdownLocks(const linuxdesktop::LinuxReading& reading);

bool isPackageKit(const linuxdesktop::LogindInhibitor& lock);
bool isApt(const linuxdesktop::LogindInhibitor& lock);
bool isPackageOperation(const linuxdesktop::LogindInhibitor& lock);

// "PackageKit (pid 1234, …) holds a lock that tells logind not to shut down or restart. Its
// reason: “…”." and whose it is.
std::string blockDetail(const linuxdesktop::LinuxReading& reading, const Lock& lock, const std::set<Pid>& related = {});

}  // namespace lullwick::linuxrestart
