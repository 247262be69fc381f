#pragma once

#include <optional>
#include <vector>

#include "linux/LinuxRestartRanking.h"
#include "model/RestartTypes.h"

// The restart cards of each family of evidence, a file each; rankLinuxRestart puts them
// in order.
namespace lullwick::linuxrestart {

// logind's shutdown locks (ShutdownLockCards.cpp): one card per block lock, one for all
// delay locks.
std::vector<RestartFinding> blockLockFindings(const linuxdesktop::LinuxReading& reading);
std::vector<RestartFinding> delayLockFindings(const linuxdesktop::LinuxReading& reading);

// A package operation at work, told once (PackageOperationCard.cpp).
std::vector<RestartFinding> packageOperationFindings(const LinuxRestartEvidence& evidence);

// The sessions (SessionCards.cpp): the apps GNOME will list as busy when logging out,
// and other users' sessions.
std::vector<RestartFinding> logoutFindings(const linuxdesktop::LinuxReading& reading);
std::vector<RestartFinding> sessionFindings(const linuxdesktop::LinuxReading& reading);

// The update files (UpdateFileCards.cpp): an offline update, a prepared one, a pending
// restart.
std::vector<RestartFinding> offlineUpdateFindings(const RestartFiles& files);
std::vector<RestartFinding> preparedUpdateFindings(const RestartFiles& files);
std::vector<RestartFinding> pendingRestartFindings(const RestartFiles& files);

// What could not be seen, in one card (UnseenEvidenceCard.cpp).
std::vector<RestartFinding> unseenFindings(const std::vector<UnseenEvidence>& unseen,
                                           const std::optional<PreviousShutdown>& shutdown);

}  // namespace lullwick::linuxrestart
