#include "linux/LinuxRestartRanking.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "linux/LinuxRestartWords.h"
#include "linux/RestartCards.h"
#include "model/RunningApps.h"

// The restart findings of every family of evidence, ranked.
namespace lullwick::linuxrestart {

namespace {

std::vector<RestartFinding> runningAppFindings(const std::vector<RunningAppInfo>& apps) {
    static constexpr RunningAppsWords linuxWords{words::kAppsSource, &words::appsTitle, words::kAppsDetailHead,
                                                 words::kAppsAdvice};
    return runningAppsFinding(apps, linuxWords);
}

}  // namespace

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
