/*
 * Turns the shutdown locks of one logind reading into findings. Block locks become one card each,
 * graded likely, while the delay locks are gathered into a single card graded possible. Both
 * public functions walk the same shutdownLocks list and pick by mode, so neither depends on the
 * other having run. Locks that belong to a package operation are passed over here, and a lock that
 * mirrors gnome-session gets its own wording through a local helper.
 */
#include "linux/RestartCards.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "base/Text.h"
#include "linux/LinuxRestartWords.h"
#include "linux/RestartLockNames.h"

// logind's shutdown locks as cards: each block lock (gnome-session's own and a firmware
// update told apart) and the delay locks together.
namespace lullwick::linuxrestart {

using linuxdesktop::LinuxReading;
using linuxdesktop::LogindInhibitor;
using linuxdesktop::SourceId;
using linuxdesktop::SourceStatus;

namespace {

// Either field is enough, and both are compared exactly, case included: a lock with another reason
// still counts when its holder is "fwupd".
bool isFirmwareUpdate(const LogindInhibitor& lock) {
    return lock.why == "Firmware Update in Progress" || lock.who == "fwupd";
}

// gnome-session's lock where its own list wasn't read, or is another user's: the apps
// of that session asked, and gnome-session is the session itself, never to be ended.
RestartFinding mirrorFinding(const LinuxReading& reading, const Lock& lock) {
    // The process name is added only when the reading has one for this pid; otherwise the holder
    // is the pid alone.
    std::string holder = std::string(words::kPidWord) + std::to_string(lock.row->pid);
    if (const std::optional<std::string> comm = commOf(reading, lock.row->pid)) {
        holder += std::string(words::kProcessInfix) + *comm + std::string(words::kProcessSuffix);
    }
    // Another user's lock returns early with that user's name in the detail and advice, because
    // the reasons gathered below concern this user's own session.
    if (lock.row->uid != reading.ownUid) {
        const std::string user = shownUserName(reading, lock.row->uid);
        return RestartFinding::make(RestartSeverity::likely, std::string(words::kBlockSource),
                                    std::string(words::kMirrorOtherTitle),
                                    text::filled(words::kMirrorOtherDetail, {{"holder", holder}, {"user", user}}),
                                    text::filled(words::kMirrorOtherAdvice, {{"user", user}}));
    }
    // The default reason gives way to a more exact one: the session bus error first, since without
    // the bus gnome-session can't be asked, then the failure detail of the gnome-session source.
    std::string why(words::kMirrorListNotRead);
    const SourceStatus* gnome = sourceOf(reading, SourceId::gnomeSession);
    if (reading.sessionBusError) {
        why = text::shown(*reading.sessionBusError, 512);
    } else if (gnome && gnome->state == SourceStatus::State::failed && !gnome->detail.empty()) {
        why = text::shown(gnome->detail, 512);
    }
    // One closing full stop is dropped because the reason is set into a longer text: "no reply."
    // becomes "no reply". The empty test must come first, as back() on an empty string is
    // undefined.
    if (!why.empty() && why.back() == '.') why.pop_back();
    return RestartFinding::make(RestartSeverity::likely, std::string(words::kBlockSource),
                                std::string(words::kMirrorOwnTitle),
                                text::filled(words::kMirrorOwnDetail, {{"holder", holder}, {"why", why}}),
                                std::string(words::kMirrorOwnAdvice));
}

}  // namespace

std::vector<RestartFinding> blockLockFindings(const LinuxReading& reading) {
    std::vector<RestartFinding> findings;
    for (const Lock& lock : shutdownLocks(reading)) {
        if (!isBlock(*lock.row) || isPackageOperation(*lock.row)) continue;
        // The mirror test comes before the general card and ends the round, so a lock never yields
        // two cards.
        if (isGnomeMirror(reading, *lock.row)) {
            findings.push_back(mirrorFinding(reading, lock));
            continue;
        }
        std::string title = whoOf(reading, lock) + std::string(words::kBlockTitleTail);
        std::string_view advice = words::kBlockAdvice;
        // A firmware update replaces both the title and the advice; the detail and the severity
        // stay those of any other block lock.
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
    // The code below relies on at least one delay lock, as front() is called on the list.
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
        // A pid with no known process name gives an empty string, which can't match the prefix, so
        // only the lock's own holder text counts then.
        const std::string comm = commOf(reading, lock.row->pid).value_or("");
        if (text::contains(lock.row->who, "Unattended Upgrades") || text::startsWith(comm, "unattended-upgr")) {
            unattended = true;
        }
    }
    std::optional<std::int64_t> maxDelay;
    for (const linuxdesktop::LogindProperty& property : reading.logindProperties) {
        // The value is a count of microseconds: "5000000" becomes five seconds. A value that
        // doesn't parse leaves the limit unset.
        if (property.name == "InhibitDelayMaxUSec") maxDelay = text::parseInt64(property.value);
    }
    // A missing or negative limit is passed on as an empty string, so the wording function gets
    // the number of locks either way.
    detail += words::delayLimit(delays.size(),
                                maxDelay && *maxDelay >= 0 ? words::durationWords(Micros(*maxDelay)) : std::string{});
    if (unattended) detail += words::kUnattendedUpgrades;
    return {RestartFinding::make(RestartSeverity::possible, std::string(words::kDelaySource), std::move(title),
                                 std::move(detail), std::string(words::kDelayAdvice))};
}

}  // namespace lullwick::linuxrestart
