#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "linux/LinuxReading.h"
#include "linux/PackageLocks.h"
#include "linux/RestartFiles.h"
#include "linux/ShutdownJournal.h"
#include "model/RestartTypes.h"

// Turns what Linux records about a coming restart into ranked restart findings.
namespace lullwick::linuxrestart {

// Every piece is optional: absent means it was not read, which the ranking names as
// unseen evidence rather than taking it for an all-clear.
struct LinuxRestartEvidence {
    std::optional<linuxdesktop::LinuxReading> reading;  // logind and the desktop session, from the buses
    std::optional<PackageLockScan> packageLocks;
    std::optional<RestartFiles> files;
    // The previous boot's journal is read on request only; absent until then, and not
    // counted as unseen, since the previous-shutdown card speaks for it.
    std::optional<PreviousShutdown> previousShutdown;
    std::vector<RunningAppInfo> runningApps;
};

// One piece of evidence the analysis could not see, and why.
struct UnseenEvidence {
    std::string what;    // e.g. "logind's locks and sessions"
    std::string why;     // e.g. "no system bus: Connection refused"
    std::string source;  // where it was looked for, as a card names its source: "logind"
    bool operator==(const UnseenEvidence&) const = default;
};

std::vector<UnseenEvidence> unseenEvidence(const LinuxRestartEvidence& evidence);

// The findings, ranked by severity, highest first; equal severities keep this order:
// shutdown block locks, the package manager's lock, GNOME's busy apps, other users'
// sessions, shutdown delay locks, the offline update, the previous shutdown, prepared
// updates, a pending restart, the running apps, and what could not be seen.
std::vector<RestartFinding> rankLinuxRestart(const LinuxRestartEvidence& evidence);

// The previous shutdown's finding: one `possible` finding when a stop took over 10 s,
// timed out, or logind waited out a delay lock; none otherwise or when nothing was read.
// User units are named with their user's login name where `userNames` knows it.
std::vector<RestartFinding> previousShutdownFindings(
    const PreviousShutdown& shutdown, const std::map<std::uint32_t, std::string>& userNames = {});

// The previous-shutdown card's status line: whether the journal could be read and, once
// read, what held the shutdown up.
std::string previousShutdownStatus(const PreviousShutdown& shutdown);

}  // namespace lullwick::linuxrestart
