#include "linux/LinuxRestartRanking.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "linux/LinuxRestartWords.h"
#include "base/Sentence.h"
#include "base/Text.h"
#include "model/RunningApps.h"

namespace lullwick::linuxrestart {

namespace {

using linuxdesktop::GnomeInhibitor;
using linuxdesktop::LinuxReading;
using linuxdesktop::LogindInhibitor;
using linuxdesktop::LogindSession;
using linuxdesktop::SourceId;
using linuxdesktop::SourceStatus;

// gnome-session's own row in logind's list, standing for the apps of its list.
constexpr std::string_view kGnomeMirrorReason = "user session inhibited";
constexpr std::uint32_t kGnomeLogoutFlag = 1;

// Login screens and first-start helpers log in as system users of their own; logind
// leaves them out when it asks whether other users are logged in.
constexpr std::array<std::string_view, 5> kGreeterUsers{"gdm", "Debian-gdm", "lightdm", "sddm",
                                                        "gnome-initial-setup"};

std::string quoted(std::string_view text) {
    return "“" + std::string(text) + "”";
}

const SourceStatus* sourceOf(const LinuxReading& reading, SourceId id) {
    for (const SourceStatus& status : reading.sources) {
        if (status.id == id) return &status;
    }
    return nullptr;
}

bool gnomeListRead(const LinuxReading& reading) {
    const SourceStatus* gnome = sourceOf(reading, SourceId::gnomeSession);
    return gnome != nullptr && gnome->state == SourceStatus::State::read;
}

// The user as the Restart tab names them: by name, else by uid.
std::string shownUserName(const LinuxReading& reading, std::uint32_t uid) {
    const auto it = reading.userNames.find(uid);
    if (it != reading.userNames.end() && !it->second.empty()) return text::shown(it->second, 256);
    return std::string(words::kUidWord) + std::to_string(uid);
}

std::optional<std::string> commOf(const LinuxReading& reading, std::uint32_t pid) {
    const auto it = reading.processes.find(pid);
    if (it == reading.processes.end() || !it->second.comm) return std::nullopt;
    return text::shown(*it->second.comm, 64);
}

// A logind lock with where it stands in the reading, for the facts kept beside it.
struct Lock {
    const LogindInhibitor* row = nullptr;
    std::size_t index = 0;
};

// The holder as the Summary names it: the application's own name, else the who it gave,
// unless that is only its user's login name, which says less than the program.
std::string whoOf(const LinuxReading& reading, const Lock& lock) {
    const std::optional<std::uint32_t> live = linuxdesktop::liveHolder(reading, lock.index);
    const linuxdesktop::RunningProcess* process = live ? linuxdesktop::processOf(reading, *live) : nullptr;
    if (process && process->displayName && !process->displayName->empty()) return text::shown(*process->displayName, 256);
    const bool whoIsUser = linuxdesktop::userName(reading, lock.row->uid) == lock.row->who;
    if (!lock.row->who.empty() && !(whoIsUser && process && process->comm)) return text::shown(lock.row->who, 256);
    if (process && process->comm) return text::shown(*process->comm, 64);
    return std::string(words::kPidWord) + std::to_string(lock.row->pid);
}

// ", started by packagekitd, pid 1234" for a worker another program started; nothing for
// one started by the system (pid 1) or of a parent not known.
std::string startedBy(Pid parentPid, const std::optional<std::string>& parentComm) {
    if (parentPid <= 1 || !parentComm) return {};
    return text::filled(words::kStartedBy, {{"parent", text::shown(*parentComm, 64)}, {"pid", std::to_string(parentPid)}});
}

// "PackageKit (pid 1234, process “packagekitd”)": the process that holds it now, and
// which of `related` started it (a package manager's worker, by the program it works for).
std::string holderOf(const LinuxReading& reading, const Lock& lock, const std::set<Pid>& related = {}) {
    std::string text = whoOf(reading, lock);
    const std::optional<std::uint32_t> live = linuxdesktop::liveHolder(reading, lock.index);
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
    if (process && process->parentPid && related.count(static_cast<Pid>(*process->parentPid))) {
        text += startedBy(static_cast<Pid>(*process->parentPid), process->parentComm);
    }
    text += ")";
    return text;
}

std::string reasonOf(const LogindInhibitor& lock) {
    return lock.why.empty() ? std::string(words::kNoReason) : quoted(text::shown(lock.why, 512));
}

bool locksShutdown(const LogindInhibitor& lock) {
    for (std::string_view what : text::split(lock.what, ":")) {
        if (what == "shutdown") return true;
    }
    return false;
}

bool isBlock(const LogindInhibitor& lock) { return lock.mode == "block" || lock.mode == "block-weak"; }

// gnome-session's one lock for the apps of its list: named after the session's user.
bool isGnomeMirror(const LinuxReading& reading, const LogindInhibitor& lock) {
    return lock.why == kGnomeMirrorReason && linuxdesktop::userName(reading, lock.uid) == lock.who;
}

// The shutdown locks that stand for themselves: this session's gnome-session lock is left
// out when GNOME's own list, which names the real holders, was read.
std::vector<Lock> shutdownLocks(const LinuxReading& reading) {
    std::vector<Lock> locks;
    const bool gnomeRead = gnomeListRead(reading);
    for (std::size_t i = 0; i < reading.logindInhibitors.size(); ++i) {
        const LogindInhibitor& lock = reading.logindInhibitors[i];
        if (!locksShutdown(lock)) continue;
        if (gnomeRead && lock.uid == reading.ownUid && isGnomeMirror(reading, lock)) continue;
        locks.push_back({&lock, i});
    }
    return locks;
}

bool isPackageKit(const LogindInhibitor& lock) {
    return lock.why == "Package Update in Progress" || lock.who == "PackageKit";
}

bool isApt(const LogindInhibitor& lock) {
    return lock.who == "APT" || lock.why == "APT is installing or removing packages";
}

bool isPackageOperation(const LogindInhibitor& lock) { return isPackageKit(lock) || isApt(lock); }

bool isFirmwareUpdate(const LogindInhibitor& lock) {
    return lock.why == "Firmware Update in Progress" || lock.who == "fwupd";
}

// " It runs as bob, so a restart will ask …" for a lock of root's or another user's.
std::string otherUserTail(const LinuxReading& reading, const LogindInhibitor& lock) {
    if (lock.uid == reading.ownUid) return {};
    return std::string(words::kBlockOtherUserHead) + shownUserName(reading, lock.uid) +
           std::string(words::kBlockOtherUserTail);
}

// "PackageKit (pid 1234, …) holds a lock that tells logind not to shut down or restart. Its
// reason: “…”." and whose it is.
std::string blockDetail(const LinuxReading& reading, const Lock& lock, const std::set<Pid>& related = {}) {
    return holderOf(reading, lock, related) + std::string(words::kBlockDetailHead) + reasonOf(*lock.row) + "." +
           otherUserTail(reading, *lock.row);
}

// gnome-session's lock where its own list wasn't read, or is another user's: the apps
// of that session asked, and gnome-session is the session itself, never to be ended.
RestartFinding mirrorFinding(const LinuxReading& reading, const Lock& lock) {
    std::string holder = std::string(words::kPidWord) + std::to_string(lock.row->pid);
    if (const std::optional<std::string> comm = commOf(reading, lock.row->pid)) {
        holder += std::string(words::kProcessInfix) + *comm + std::string(words::kProcessSuffix);
    }
    if (lock.row->uid != reading.ownUid) {
        const std::string user = shownUserName(reading, lock.row->uid);
        return RestartFinding::make(RestartSeverity::likely, std::string(words::kBlockSource),
                                    std::string(words::kMirrorOtherTitle),
                                    text::filled(words::kMirrorOtherDetail, {{"holder", holder}, {"user", user}}),
                                    text::filled(words::kMirrorOtherAdvice, {{"user", user}}));
    }
    std::string why(words::kMirrorListNotRead);
    const SourceStatus* gnome = sourceOf(reading, SourceId::gnomeSession);
    if (reading.sessionBusError) {
        why = text::shown(*reading.sessionBusError, 512);
    } else if (gnome && gnome->state == SourceStatus::State::failed && !gnome->detail.empty()) {
        why = text::shown(gnome->detail, 512);
    }
    if (!why.empty() && why.back() == '.') why.pop_back();
    return RestartFinding::make(RestartSeverity::likely, std::string(words::kBlockSource),
                                std::string(words::kMirrorOwnTitle),
                                text::filled(words::kMirrorOwnDetail, {{"holder", holder}, {"why", why}}),
                                std::string(words::kMirrorOwnAdvice));
}

std::vector<RestartFinding> blockLockFindings(const LinuxReading& reading) {
    std::vector<RestartFinding> findings;
    for (const Lock& lock : shutdownLocks(reading)) {
        if (!isBlock(*lock.row) || isPackageOperation(*lock.row)) continue;
        if (isGnomeMirror(reading, *lock.row)) {
            findings.push_back(mirrorFinding(reading, lock));
            continue;
        }
        std::string title = whoOf(reading, lock) + std::string(words::kBlockTitleTail);
        std::string_view advice = words::kBlockAdvice;
        if (isFirmwareUpdate(*lock.row)) {
            title = words::kFirmwareTitle;
            advice = words::kFirmwareAdvice;
        }
        findings.push_back(RestartFinding::make(RestartSeverity::likely, std::string(words::kBlockSource),
                                                std::move(title), blockDetail(reading, lock), std::string(advice)));
    }
    return findings;
}

std::vector<RestartFinding> delayLockFindings(const LinuxReading& reading) {
    std::vector<Lock> delays;
    for (const Lock& lock : shutdownLocks(reading)) {
        if (lock.row->mode == "delay") delays.push_back(lock);
    }
    if (delays.empty()) return {};

    std::string title = delays.size() == 1 ? whoOf(reading, delays.front()) + std::string(words::kDelayTitleOneTail)
                                           : words::delayTitleMany(delays.size());
    std::string detail = words::delayDetailHead(delays.size());
    bool unattended = false;
    for (std::size_t i = 0; i < delays.size(); ++i) {
        const Lock& lock = delays[i];
        if (i > 0) detail += "\n";
        detail += words::kBullet;
        detail += holderOf(reading, lock);
        detail += ": ";
        detail += reasonOf(*lock.row);
        const std::string comm = commOf(reading, lock.row->pid).value_or("");
        if (text::contains(lock.row->who, "Unattended Upgrades") || text::startsWith(comm, "unattended-upgr")) {
            unattended = true;
        }
    }
    std::optional<std::int64_t> maxDelay;
    for (const linuxdesktop::LogindProperty& property : reading.logindProperties) {
        if (property.name == "InhibitDelayMaxUSec") maxDelay = text::parseInt64(property.value);
    }
    detail += words::delayLimit(delays.size(),
                                maxDelay && *maxDelay >= 0 ? words::durationWords(Micros(*maxDelay)) : std::string{});
    if (unattended) detail += words::kUnattendedUpgrades;
    return {RestartFinding::make(RestartSeverity::possible, std::string(words::kDelaySource), std::move(title),
                                 std::move(detail), std::string(words::kDelayAdvice))};
}

std::vector<RestartFinding> logoutFindings(const LinuxReading& reading) {
    std::vector<const GnomeInhibitor*> busy;
    for (const GnomeInhibitor& inhibitor : reading.gnomeInhibitors) {
        if ((inhibitor.flags & kGnomeLogoutFlag) != 0) busy.push_back(&inhibitor);
    }
    if (busy.empty()) return {};
    std::string detail = words::logoutDetailHead(busy.size());
    for (std::size_t i = 0; i < busy.size(); ++i) {
        if (i > 0) detail += "\n";
        detail += words::kBullet;
        // The application's own name where its desktop entry gives one.
        const auto named = reading.appDisplayNames.find(busy[i]->appId);
        const std::string& app =
            named != reading.appDisplayNames.end() && !named->second.empty() ? named->second : busy[i]->appId;
        detail += app.empty() ? std::string(words::kNoReason) : text::shown(app, 256);
        detail += ": ";
        detail += busy[i]->reason.empty() ? std::string(words::kNoReason) : quoted(text::shown(busy[i]->reason, 512));
    }
    return {RestartFinding::make(RestartSeverity::likely, std::string(words::kLogoutSource),
                                 words::logoutTitle(busy.size()), std::move(detail),
                                 std::string(words::kLogoutAdvice))};
}

std::vector<RestartFinding> sessionFindings(const LinuxReading& reading) {
    std::vector<std::pair<std::string, std::size_t>> users;  // name, sessions; first seen first
    for (const LogindSession& session : reading.sessions) {
        if (session.uid == reading.ownUid) continue;
        if (std::find(kGreeterUsers.begin(), kGreeterUsers.end(), session.user) != kGreeterUsers.end()) continue;
        const std::string name = session.user.empty() ? shownUserName(reading, session.uid) : text::shown(session.user, 256);
        const auto it = std::find_if(users.begin(), users.end(), [&name](const auto& u) { return u.first == name; });
        if (it == users.end()) {
            users.emplace_back(name, 1);
        } else {
            ++it->second;
        }
    }
    if (users.empty()) return {};
    std::string title = users.size() == 1 ? text::filled(words::kSessionsTitleOne, {{"user", users.front().first}})
                                          : std::string(words::kSessionsTitleMany);
    std::string detail(words::kSessionsDetailHead);
    for (std::size_t i = 0; i < users.size(); ++i) {
        if (i > 0) detail += "\n";
        detail += words::kBullet;
        detail += users[i].first;
        detail += words::sessionCountWords(users[i].second);
    }
    return {RestartFinding::make(RestartSeverity::likely, std::string(words::kSessionsSource), std::move(title),
                                 std::move(detail), std::string(words::kSessionsAdvice))};
}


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

std::vector<RestartFinding> offlineUpdateFindings(const RestartFiles& files) {
    if (files.systemUpdatePresent) {
        std::string detail(words::kOfflineDetailHead);
        if (files.systemUpdateTarget) {
            detail += words::kOfflinePointsTo;
            detail += *files.systemUpdateTarget;
            detail += ".";
        }
        if (!files.preparedPackages.empty()) {
            detail += words::kOfflinePackagesHead;
            detail += text::join(files.preparedPackages, ", ");
        }
        return {RestartFinding::make(RestartSeverity::possible, std::string(words::kOfflineSource),
                                     std::string(words::kOfflineTitle), std::move(detail),
                                     std::string(words::kOfflineAdvice))};
    }
    return {};
}

std::vector<RestartFinding> preparedUpdateFindings(const RestartFiles& files) {
    if (files.systemUpdatePresent || !files.preparedUpdatePresent) return {};
    std::string detail(words::kPreparedDetail);
    if (!files.preparedPackages.empty()) {
        detail += words::kOfflinePackagesHead;
        detail += text::join(files.preparedPackages, ", ");
    }
    return {RestartFinding::make(RestartSeverity::info, std::string(words::kOfflineSource),
                                 std::string(words::kPreparedTitle), std::move(detail),
                                 std::string(words::kPreparedAdvice))};
}

std::vector<RestartFinding> pendingRestartFindings(const RestartFiles& files) {
    if (!files.rebootRequired) return {};
    std::string detail(words::kPendingDetail);
    if (!files.rebootPackages.empty()) {
        detail += words::kPendingPackagesHead;
        detail += text::join(files.rebootPackages, ", ");
        if (files.rebootPackagesTruncated) detail += words::kPendingMore;
    }
    return {RestartFinding::make(RestartSeverity::info, std::string(words::kPendingSource),
                                 std::string(words::kPendingTitle), std::move(detail),
                                 std::string(words::kPendingAdvice))};
}

std::vector<RestartFinding> runningAppFindings(const std::vector<RunningAppInfo>& apps) {
    static constexpr RunningAppsWords linuxWords{words::kAppsSource, &words::appsTitle, words::kAppsDetailHead,
                                                 words::kAppsAdvice};
    return runningAppsFinding(apps, linuxWords);
}

std::vector<RestartFinding> unseenFindings(const std::vector<UnseenEvidence>& unseen,
                                           const std::optional<PreviousShutdown>& shutdown) {
    if (unseen.empty()) return {};
    std::string detail(words::kUnseenDetailHead);
    for (std::size_t i = 0; i < unseen.size(); ++i) {
        if (i > 0) detail += "\n";
        detail += words::kBullet;
        detail += unseen[i].what;
        if (!unseen[i].why.empty()) {
            detail += words::kUnseenSeparator;
            detail += unseen[i].why;
        }
    }
    std::string advice(words::kUnseenAdvice);
    if (shutdown && shutdown->advice) {
        advice += " ";
        advice += *shutdown->advice;
    }
    // Each place looked in, once, in the order of the list.
    std::vector<std::string> sources;
    for (const UnseenEvidence& each : unseen) {
        if (std::find(sources.begin(), sources.end(), each.source) == sources.end()) sources.push_back(each.source);
    }
    return {RestartFinding::make(RestartSeverity::info, text::join(sources, words::kUnseenSourceSeparator),
                                 std::string(words::kUnseenTitle), std::move(detail), std::move(advice))};
}

}  // namespace

std::vector<UnseenEvidence> unseenEvidence(const LinuxRestartEvidence& evidence) {
    std::vector<UnseenEvidence> unseen;
    // Each piece with where it is looked for, as the card of what it found names it.
    const auto add = [&unseen](std::string_view what, std::string_view source, std::string why) {
        unseen.push_back(UnseenEvidence{std::string(what), std::move(why), std::string(source)});
    };

    if (!evidence.reading) {
        add(words::kUnseenLogind, words::kUnseenSourceLogind, std::string(words::kNotRead));
        add(words::kUnseenGnome, words::kLogoutSource, std::string(words::kNotRead));
    } else {
        const LinuxReading& reading = *evidence.reading;
        const SourceStatus* logind = sourceOf(reading, SourceId::logind);
        if (reading.systemBusError) {
            add(words::kUnseenLogind, words::kUnseenSourceLogind, text::shown(*reading.systemBusError, 512));
        } else if (logind == nullptr || logind->state == SourceStatus::State::absent) {
            add(words::kUnseenLogind, words::kUnseenSourceLogind, std::string(words::kLogindMissing));
        } else if (logind->state == SourceStatus::State::failed) {
            add(words::kUnseenLogind, words::kUnseenSourceLogind, text::shown(logind->detail, 512));
        }
        const SourceStatus* gnome = sourceOf(reading, SourceId::gnomeSession);
        if (reading.sessionBusError) {
            add(words::kUnseenGnome, words::kLogoutSource, text::shown(*reading.sessionBusError, 512));
        } else if (gnome != nullptr && gnome->state == SourceStatus::State::failed) {
            add(words::kUnseenGnome, words::kLogoutSource, text::shown(gnome->detail, 512));
        }
    }

    if (!evidence.packageLocks) {
        add(words::kUnseenPackageLock, words::kPackageLockSource, std::string(words::kNotRead));
    } else if (!evidence.packageLocks->locksReadable) {
        add(words::kUnseenPackageLock, words::kPackageLockSource, text::shown(evidence.packageLocks->locksError, 512));
    }

    if (!evidence.files) {
        add(words::kUnseenFiles, words::kUnseenSourceFiles, std::string(words::kNotRead));
    } else if (!evidence.files->unreadable.empty()) {
        add(words::kUnseenFiles, words::kUnseenSourceFiles, text::join(evidence.files->unreadable, "; "));
    }

    if (evidence.previousShutdown) {
        const PreviousShutdown& shutdown = *evidence.previousShutdown;
        switch (shutdown.access) {
        case JournalAccess::notReadable:
            add(words::kUnseenJournal, words::kShutdownSource, std::string(words::kJournalNotReadable));
            break;
        case JournalAccess::partlyReadable:
            add(words::kUnseenJournalSystem, words::kShutdownSource, std::string(words::kJournalNotReadable));
            break;
        case JournalAccess::failed:
            add(words::kUnseenJournal, words::kShutdownSource, shutdown.message);
            break;
        case JournalAccess::unreadableOutput:
            add(words::kUnseenJournal, words::kShutdownSource, std::string(words::kJournalOutputUnreadable));
            break;
        case JournalAccess::read:
        case JournalAccess::noPreviousBoot:
        case JournalAccess::noJournal:
            break;
        }
    }
    return unseen;
}

std::vector<RestartFinding> rankLinuxRestart(const LinuxRestartEvidence& evidence) {
    std::vector<RestartFinding> findings;
    const auto append = [&findings](std::vector<RestartFinding> more) {
        for (RestartFinding& finding : more) findings.push_back(std::move(finding));
    };
    static const std::map<std::uint32_t, std::string> noNames;
    const auto& userNames = evidence.reading ? evidence.reading->userNames : noNames;

    if (evidence.reading) append(blockLockFindings(*evidence.reading));
    append(packageOperationFindings(evidence));
    if (evidence.reading) {
        append(logoutFindings(*evidence.reading));
        append(sessionFindings(*evidence.reading));
        append(delayLockFindings(*evidence.reading));
    }
    if (evidence.files) append(offlineUpdateFindings(*evidence.files));
    if (evidence.previousShutdown) append(previousShutdownFindings(*evidence.previousShutdown, userNames));
    if (evidence.files) {
        append(preparedUpdateFindings(*evidence.files));
        append(pendingRestartFindings(*evidence.files));
    }
    append(runningAppFindings(evidence.runningApps));
    append(unseenFindings(unseenEvidence(evidence), evidence.previousShutdown));

    rankBySeverity(findings);
    return findings;
}

}  // namespace lullwick::linuxrestart
