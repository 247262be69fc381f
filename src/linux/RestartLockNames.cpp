/*
 * Picks the logind locks that concern a shutdown and words their holders and reasons for the
 * restart cards. shutdownLocks filters the rows and pairs each one kept with its index; whoOf,
 * holderOf and blockDetail then build on one another from such a pair. Nothing is stored here:
 * every answer is worked out from the reading passed in. Names and reasons set by other programs
 * go through text::shown with a length limit before they enter a sentence.
 */
#include "linux/RestartLockNames.h"

#include <string>
#include <string_view>

#include "base/Text.h"
#include "linux/LinuxRestartWords.h"

namespace lullwick::linuxrestart {

using linuxdesktop::LinuxReading;
using linuxdesktop::LogindInhibitor;
using linuxdesktop::SourceId;
using linuxdesktop::SourceStatus;

namespace {

// gnome-session's own row in logind's list, standing for the apps of its list.
constexpr std::string_view kGnomeMirrorReason = "user session inhibited";

// A source that is absent from the reading counts as not read, just like one in another state.
bool gnomeListRead(const LinuxReading& reading) {
    const SourceStatus* gnome = sourceOf(reading, SourceId::gnomeSession);
    return gnome != nullptr && gnome->state == SourceStatus::State::read;
}

bool locksShutdown(const LogindInhibitor& lock) {
    // Compares whole words of the colon list: "sleep:shutdown" matches, "sleep:idle" does not.
    for (std::string_view what : text::split(lock.what, ":")) {
        if (what == "shutdown") return true;
    }
    return false;
}

// " It runs as bob, so a restart will ask …" for a lock of root's or another user's.
std::string otherUserTail(const LinuxReading& reading, const LogindInhibitor& lock) {
    // A lock of the reading's own user adds nothing, so blockDetail ends after the reason.
    if (lock.uid == reading.ownUid) return {};
    return std::string(words::kBlockOtherUserHead) + shownUserName(reading, lock.uid) +
           std::string(words::kBlockOtherUserTail);
}

}  // namespace

std::string quoted(std::string_view text) {
    return "“" + std::string(text) + "”";
}

const SourceStatus* sourceOf(const LinuxReading& reading, SourceId id) {
    for (const SourceStatus& status : reading.sources) {
        if (status.id == id) return &status;
    }
    return nullptr;
}

std::string shownUserName(const LinuxReading& reading, std::uint32_t uid) {
    const auto it = reading.userNames.find(uid);
    // An empty stored name counts as unknown and falls through to the uid.
    if (it != reading.userNames.end() && !it->second.empty()) return text::shown(it->second, 256);
    return std::string(words::kUidWord) + std::to_string(uid);
}

// Empty both for a pid the reading has no process for and for a process without a comm.
std::optional<std::string> commOf(const LinuxReading& reading, std::uint32_t pid) {
    const auto it = reading.processes.find(pid);
    if (it == reading.processes.end() || !it->second.comm) return std::nullopt;
    return text::shown(*it->second.comm, 64);
}

std::string whoOf(const LinuxReading& reading, const Lock& lock) {
    const std::optional<std::uint32_t> live = linuxdesktop::liveHolder(reading, lock.index);
    const linuxdesktop::RunningProcess* process = live ? linuxdesktop::processOf(reading, *live) : nullptr;
    if (process && process->displayName && !process->displayName->empty()) return text::shown(*process->displayName, 256);
    // With who "bob", held by user bob, a live process whose comm is "vlc" is named "vlc". Without
    // that comm the answer stays "bob", since a login name still says more than a pid.
    const bool whoIsUser = linuxdesktop::userName(reading, lock.row->uid) == lock.row->who;
    if (!lock.row->who.empty() && !(whoIsUser && process && process->comm)) return text::shown(lock.row->who, 256);
    if (process && process->comm) return text::shown(*process->comm, 64);
    return std::string(words::kPidWord) + std::to_string(lock.row->pid);
}

std::string startedBy(Pid parentPid, const std::optional<std::string>& parentComm) {
    // Also covers a parent pid of 0, not only pid 1.
    if (parentPid <= 1 || !parentComm) return {};
    return text::filled(words::kStartedBy, {{"parent", text::shown(*parentComm, 64)}, {"pid", std::to_string(parentPid)}});
}

std::string holderOf(const LinuxReading& reading, const Lock& lock, const std::set<Pid>& related) {
    std::string text = whoOf(reading, lock);
    const std::optional<std::uint32_t> live = linuxdesktop::liveHolder(reading, lock.index);
    // Without a live holder only the name is given, as the lock's recorded pid may no longer be
    // its process.
    if (!live) return text;
    text += " (";
    text += words::kPidWord;
    text += std::to_string(*live);
    if (const std::optional<std::string> comm = commOf(reading, *live)) {
        text += words::kProcessInfix;
        text += *comm;
        text += words::kProcessSuffix;
    }
    const linuxdesktop::RunningProcess* process = linuxdesktop::processOf(reading, *live);
    // The starter is named only if the caller listed its pid in `related`; with the default empty
    // set this never applies. It is added before the closing bracket, so it reads as part of the
    // process details.
    if (process && process->parentPid && related.count(static_cast<Pid>(*process->parentPid))) {
        text += startedBy(static_cast<Pid>(*process->parentPid), process->parentComm);
    }
    text += ")";
    return text;
}

std::string reasonOf(const LogindInhibitor& lock) {
    return lock.why.empty() ? std::string(words::kNoReason) : quoted(text::shown(lock.why, 512));
}

// "block-weak" counts as a block; "delay" and any other mode do not.
bool isBlock(const LogindInhibitor& lock) { return lock.mode == "block" || lock.mode == "block-weak"; }

bool isGnomeMirror(const LinuxReading& reading, const LogindInhibitor& lock) {
    // The reason alone is not enough, since another program could give the same text; the who must
    // also be the login name of the lock's uid.
    return lock.why == kGnomeMirrorReason && linuxdesktop::userName(reading, lock.uid) == lock.who;
}

std::vector<Lock> shutdownLocks(const LinuxReading& reading) {
    std::vector<Lock> locks;
    const bool gnomeRead = gnomeListRead(reading);
    for (std::size_t i = 0; i < reading.logindInhibitors.size(); ++i) {
        const LogindInhibitor& lock = reading.logindInhibitors[i];
        if (!locksShutdown(lock)) continue;
        // All three conditions are needed: if GNOME's list was not read, this row is the only
        // trace of its apps, and another user's row is not covered by this session's list.
        if (gnomeRead && lock.uid == reading.ownUid && isGnomeMirror(reading, lock)) continue;
        // i is the place in the full list, not among the kept locks: if row 0 is a sleep lock and
        // row 1 a shutdown lock, the first result has index 1, which liveHolder needs. The pointer
        // leads into the reading, which must outlive the result unchanged.
        locks.push_back({&lock, i});
    }
    return locks;
}

bool isPackageKit(const LogindInhibitor& lock) {
    // Either field is enough, but the match is exact and case-sensitive.
    return lock.why == "Package Update in Progress" || lock.who == "PackageKit";
}

bool isApt(const LogindInhibitor& lock) {
    return lock.who == "APT" || lock.why == "APT is installing or removing packages";
}

bool isPackageOperation(const LogindInhibitor& lock) { return isPackageKit(lock) || isApt(lock); }

std::string blockDetail(const LinuxReading& reading, const Lock& lock, const std::set<Pid>& related) {
    return holderOf(reading, lock, related) + std::string(words::kBlockDetailHead) + reasonOf(*lock.row) + "." +
           otherUserTail(reading, *lock.row);
}

}  // namespace lullwick::linuxrestart
