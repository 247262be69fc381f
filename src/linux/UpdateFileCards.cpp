/*
 * Turns the facts found in the update files into cards, with each function returning one finding
 * or none. The offline and the prepared update exclude each other: once an update is set for the
 * next boot, only the offline card appears, even if a prepared one is present as well. The pending
 * restart is judged on its own and can accompany either.
 */
#include "linux/RestartCards.h"

#include <string>
#include <utility>

#include "base/Text.h"
#include "linux/LinuxRestartWords.h"

// The update files as cards: an offline update ready for the next boot, one prepared
// but not yet asked for, and a restart the packages ask for.
namespace lullwick::linuxrestart {

std::vector<RestartFinding> offlineUpdateFindings(const RestartFiles& files) {
    if (files.systemUpdatePresent) {
        std::string detail(words::kOfflineDetailHead);
        // The target is optional: the card still appears without it, just without the sentence
        // that says where the update points.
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
    // This test mirrors the one in offlineUpdateFindings, so the same packages aren't announced
    // twice under different titles.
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
    // The flag alone decides. Package names without it give no card, and the flag without names
    // gives the card with its general text.
    if (!files.rebootRequired) return {};
    std::string detail(words::kPendingDetail);
    if (!files.rebootPackages.empty()) {
        detail += words::kPendingPackagesHead;
        detail += text::join(files.rebootPackages, ", ");
        // Stands inside the package branch because the note that there are more makes sense only
        // after a list.
        if (files.rebootPackagesTruncated) detail += words::kPendingMore;
    }
    return {RestartFinding::make(RestartSeverity::info, std::string(words::kPendingSource),
                                 std::string(words::kPendingTitle), std::move(detail),
                                 std::string(words::kPendingAdvice))};
}

}  // namespace lullwick::linuxrestart
