#include "linux/LinuxRestartRanking.h"

#include <algorithm>
#include <array>
#include <utility>

#include "linux/LinuxRestartWords.h"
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

std::string whoOf(const LinuxReading& reading, const LogindInhibitor& lock) {
    if (!lock.who.empty()) return text::shown(lock.who, 256);
    const auto it = reading.processes.find(lock.pid);
    if (it != reading.processes.end()) {
        if (it->second.displayName) return text::shown(*it->second.displayName, 256);
        if (it->second.comm) return text::shown(*it->second.comm, 64);
    }
    return std::string(words::kPidWord) + std::to_string(lock.pid);
}

// "PackageKit (PID 1234, packagekitd)"
std::string holderOf(const LinuxReading& reading, const LogindInhibitor& lock) {
    std::string text = whoOf(reading, lock);
    if (lock.pid == 0) return text;
    text += " (";
    text += words::kPidWord;
    text += std::to_string(lock.pid);
    if (const std::optional<std::string> comm = commOf(reading, lock.pid)) {
        text += words::kProcessInfix;
        text += *comm;
        text += words::kProcessSuffix;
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

// The shutdown locks that stand for themselves: gnome-session's mirror row is left out
// when GNOME's own list, which names the real holders, was read.
std::vector<LogindInhibitor> shutdownLocks(const LinuxReading& reading) {
    std::vector<LogindInhibitor> locks;
    const bool gnomeRead = gnomeListRead(reading);
    for (const LogindInhibitor& lock : reading.logindInhibitors) {
        if (!locksShutdown(lock)) continue;
        if (gnomeRead && lock.why == kGnomeMirrorReason) continue;
        locks.push_back(lock);
    }
    return locks;
}

bool isPackageKit(const LogindInhibitor& lock) {
    return lock.why == "Package Update in Progress" || lock.who == "PackageKit";
}

bool isFirmwareUpdate(const LogindInhibitor& lock) {
    return lock.why == "Firmware Update in Progress" || lock.who == "fwupd";
}

std::vector<RestartFinding> blockLockFindings(const LinuxReading& reading) {
    std::vector<RestartFinding> findings;
    for (const LogindInhibitor& lock : shutdownLocks(reading)) {
        if (!isBlock(lock)) continue;
        std::string title = whoOf(reading, lock) + std::string(words::kBlockTitleTail);
        std::string_view advice = words::kBlockAdvice;
        if (isFirmwareUpdate(lock)) {
            title = words::kFirmwareTitle;
            advice = words::kFirmwareAdvice;
        } else if (isPackageKit(lock)) {
            title = words::kPackageKitTitle;
            advice = words::kPackageKitAdvice;
        }
        std::string detail = holderOf(reading, lock);
        detail += words::kBlockDetailHead;
        detail += reasonOf(lock);
        detail += ".";
        if (lock.uid != reading.ownUid) {
            detail += words::kBlockOtherUserHead;
            detail += shownUserName(reading, lock.uid);
            detail += words::kBlockOtherUserTail;
        }
        findings.push_back(RestartFinding::make(RestartSeverity::likely, std::string(words::kBlockSource),
                                                std::move(title), std::move(detail), std::string(advice)));
    }
    return findings;
}

std::vector<RestartFinding> delayLockFindings(const LinuxReading& reading) {
    std::vector<LogindInhibitor> delays;
    for (const LogindInhibitor& lock : shutdownLocks(reading)) {
        if (lock.mode == "delay") delays.push_back(lock);
    }
    if (delays.empty()) return {};

    std::string title = delays.size() == 1 ? whoOf(reading, delays.front()) + std::string(words::kDelayTitleOneTail)
                                           : words::delayTitleMany(delays.size());
    std::string detail = words::delayDetailHead(delays.size());
    bool unattended = false;
    for (std::size_t i = 0; i < delays.size(); ++i) {
        const LogindInhibitor& lock = delays[i];
        if (i > 0) detail += "\n";
        detail += words::kBullet;
        detail += holderOf(reading, lock);
        detail += ": ";
        detail += reasonOf(lock);
        const std::string comm = commOf(reading, lock.pid).value_or("");
        if (text::contains(lock.who, "Unattended Upgrades") || text::startsWith(comm, "unattended-upgr")) {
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
    std::string title = users.size() == 1 ? users.front().first + std::string(words::kSessionsTitleOne)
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

std::vector<RestartFinding> packageLockFindings(const PackageLockScan& scan) {
    // One finding per holding process, naming every lock file it holds.
    struct Holder {
        std::optional<Pid> pid;
        std::optional<std::string> comm;
        std::optional<std::string> commandLine;
        std::vector<std::string> files;
        std::vector<Pid> waiters;
    };
    std::vector<Holder> holders;
    for (const LockHolder& lock : scan.holders) {
        auto it = std::find_if(holders.begin(), holders.end(), [&lock](const Holder& h) {
            return lock.pid && h.pid == lock.pid;
        });
        if (it == holders.end()) {
            holders.push_back(Holder{lock.pid, lock.comm, lock.commandLine, {}, {}});
            it = holders.end() - 1;
        }
        it->files.push_back(lock.lockFile);
        for (Pid waiter : lock.waiters) {
            if (std::find(it->waiters.begin(), it->waiters.end(), waiter) == it->waiters.end()) {
                it->waiters.push_back(waiter);
            }
        }
    }

    std::vector<RestartFinding> findings;
    for (const Holder& holder : holders) {
        std::string title = holder.comm ? *holder.comm + std::string(words::kPackageLockTitleTail)
                                        : std::string(words::kPackageLockTitleNoName);
        std::string detail;
        if (holder.pid) {
            detail = holder.comm.value_or(std::string(words::kPidWord) + std::to_string(*holder.pid));
            if (holder.comm) detail += " (" + std::string(words::kPidWord) + std::to_string(*holder.pid) + ")";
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
        findings.push_back(RestartFinding::make(RestartSeverity::likely, std::string(words::kPackageLockSource),
                                                std::move(title), std::move(detail),
                                                std::string(words::kPackageLockAdvice)));
    }
    return findings;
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
    if (evidence.packageLocks) append(packageLockFindings(*evidence.packageLocks));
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
