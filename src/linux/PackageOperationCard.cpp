#include "linux/RestartCards.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "base/Text.h"
#include "linux/LinuxRestartWords.h"
#include "linux/RestartLockNames.h"

// A package operation at work as one card: PackageKit's and APT's shutdown locks and the
// holders of the package manager's lock files.
namespace lullwick::linuxrestart {

namespace {

// The holders of the package manager's lock files, one per process, each naming every
// file it holds.
struct LockFileHolder {
    std::optional<Pid> pid;
    std::optional<std::string> comm;
    std::optional<std::string> commandLine;
    std::optional<Pid> parentPid;
    std::optional<std::string> parentComm;
    std::vector<std::string> files;
    std::vector<Pid> waiters;
};

std::vector<LockFileHolder> lockFileHolders(const PackageLockScan& scan) {
    std::vector<LockFileHolder> holders;
    for (const LockHolder& lock : scan.holders) {
        auto it = std::find_if(holders.begin(), holders.end(), [&lock](const LockFileHolder& h) {
            return lock.pid && h.pid == lock.pid;
        });
        if (it == holders.end()) {
            holders.push_back(LockFileHolder{lock.pid, lock.comm, lock.commandLine, lock.parentPid, lock.parentComm, {}, {}});
            it = holders.end() - 1;
        }
        it->files.push_back(lock.lockFile);
        for (Pid waiter : lock.waiters) {
            if (std::find(it->waiters.begin(), it->waiters.end(), waiter) == it->waiters.end()) {
                it->waiters.push_back(waiter);
            }
        }
    }
    return holders;
}

// "apt-get (pid 4242) holds /var/lib/dpkg/lock-frontend." with its command and waiters.
std::string lockFileDetail(const LockFileHolder& holder, const std::set<Pid>& related = {}) {
    std::string detail;
    if (holder.pid) {
        detail = holder.comm.value_or(std::string(words::kPidWord) + std::to_string(*holder.pid));
        if (holder.comm) {
            detail += " (" + std::string(words::kPidWord) + std::to_string(*holder.pid) +
                      (holder.parentPid && related.count(*holder.parentPid) ? startedBy(*holder.parentPid, holder.parentComm)
                                                                       : std::string()) +
                      ")";
        }
        detail += words::kPackageLockHolds;
    } else {
        detail = words::kPackageLockUnnamed;
    }
    detail += text::join(holder.files, ", ");
    detail += ".";
    if (holder.commandLine) {
        detail += words::kPackageLockCommand;
        detail += *holder.commandLine;
    }
    if (!holder.waiters.empty()) {
        std::vector<std::string> pids;
        for (Pid waiter : holder.waiters) pids.push_back(std::string(words::kPidWord) + std::to_string(waiter));
        detail += words::kPackageLockWaiting;
        detail += text::join(pids, ", ");
    }
    return detail;
}

}  // namespace

// A package operation at work, told once: PackageKit's and APT's shutdown locks and the
// holders of the package manager's lock files are one installation, never to be cut off.
// One piece alone keeps its own card; several are one card that lists them.
std::vector<RestartFinding> packageOperationFindings(const LinuxRestartEvidence& evidence) {
    std::vector<Lock> locks;
    if (evidence.reading) {
        for (const Lock& lock : shutdownLocks(*evidence.reading)) {
            if (isBlock(*lock.row) && isPackageOperation(*lock.row)) locks.push_back(lock);
        }
    }
    const std::vector<LockFileHolder> holders =
        evidence.packageLocks ? lockFileHolders(*evidence.packageLocks) : std::vector<LockFileHolder>{};
    const bool packageKit = std::any_of(locks.begin(), locks.end(), [](const Lock& l) { return isPackageKit(*l.row); });
    const std::string advice(packageKit ? words::kPackageKitAdvice : words::kPackageOperationAdvice);

    if (locks.size() + holders.size() == 1) {
        if (holders.empty()) {
            return {RestartFinding::make(RestartSeverity::likely, std::string(words::kBlockSource),
                                         std::string(packageKit ? words::kPackageKitTitle : words::kAptTitle),
                                         blockDetail(*evidence.reading, locks.front()), advice)};
        }
        const LockFileHolder& holder = holders.front();
        std::string title = holder.comm ? *holder.comm + std::string(words::kPackageLockTitleTail)
                                        : std::string(words::kPackageLockTitleNoName);
        return {RestartFinding::make(RestartSeverity::likely, std::string(words::kPackageLockSource), std::move(title),
                                     lockFileDetail(holder), std::string(words::kPackageLockAdvice))};
    }
    if (locks.empty() && holders.empty()) return {};

    // The processes of this one operation: a worker among them is told by whose it is.
    std::set<Pid> related;
    for (const Lock& lock : locks) {
        if (const auto live = linuxdesktop::liveHolder(*evidence.reading, lock.index)) related.insert(*live);
    }
    for (const LockFileHolder& holder : holders) {
        if (holder.pid) related.insert(*holder.pid);
    }
    std::vector<std::string> pieces;
    for (const Lock& lock : locks) {
        pieces.push_back(std::string(words::kBullet) + blockDetail(*evidence.reading, lock, related));
    }
    for (const LockFileHolder& holder : holders) {
        pieces.push_back(std::string(words::kBullet) + lockFileDetail(holder, related));
    }
    const bool apt = std::any_of(locks.begin(), locks.end(), [](const Lock& l) { return isApt(*l.row); });
    std::string title;
    if (packageKit) {
        title = words::kPackageKitTitle;
    } else if (apt || holders.size() > 1 || !holders.front().comm) {
        title = words::kAptTitle;
    } else {
        title = *holders.front().comm + std::string(words::kPackageLockTitleTail);
    }
    return {RestartFinding::make(RestartSeverity::likely, std::string(words::kPackageOperationSource), std::move(title),
                                 std::string(words::kPackageOperationHead) + text::join(pieces, "\n\n"), advice)};
}

}  // namespace lullwick::linuxrestart
