/*
 * Joins two services into the restart check: one reads pmset's listing, the other weighs it with
 * the running applications and decodes stall reports. Results travel through arguments, from
 * readListing to analyze and from there to readPreviousShutdown, so the object stores nothing but
 * the services.
 */
#include "mac/MacRestartSource.h"

#include <utility>

#include "mac/MacWords.h"

namespace lullwick {

MacRestartSource::MacRestartSource(std::shared_ptr<PMSetService> pmset, std::shared_ptr<RestartBlockerService> service)
    : m_pmset(pmset ? std::move(pmset) : std::make_shared<PMSetService>()),
      m_service(service ? std::move(service) : std::make_shared<RestartBlockerService>()) {}

const Words& MacRestartSource::words() const { return macWords(); }

std::optional<AssertionsSnapshot> MacRestartSource::readListing() const {
    // A failed listing only means no software-update evidence; nothing is shown for it.
    auto fetched = m_pmset->fetchAssertions();
    if (!fetched) return std::nullopt;
    return std::move(fetched).value();
}

RestartAnalysis MacRestartSource::analyze(const std::optional<AssertionsSnapshot>& listing,
                                          const std::vector<RunningAppInfo>& runningApps) const {
    RestartAnalysis analysis = m_service->analyze(listing, runningApps);
    // Points at macWords()'s static table, so the analysis stays valid after this source is
    // destroyed.
    analysis.words = &macWords();
    return analysis;
}

RestartAnalysis MacRestartSource::readPreviousShutdown(const RestartAnalysis& analysis) const {
    RestartAnalysis updated = analysis;
    if (!analysis.stallReportPath) return updated;
    std::optional<std::string> decoded = m_service->decodeStallReport(*analysis.stallReportPath);
    // Failure is stored as text in the same field as a process name.
    updated.decodedStallProcess = decoded ? std::move(*decoded) : std::string(kDecodeFailedMessage);
    return updated;
}

}  // namespace lullwick
