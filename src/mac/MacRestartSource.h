#pragma once

#include <memory>
#include <string_view>

#include "mac/MacWords.h"
#include "mac/PMSetService.h"
#include "mac/RestartBlockerService.h"
#include "model/RestartSource.h"

namespace lullwick {

// What macOS records about a coming restart: pmset's software-update assertions, the
// login process's log, the shutdown-stall reports and the running applications; on
// request, the latest stall report decoded with spindump.
class MacRestartSource final : public RestartSource {
public:
    static constexpr std::string_view kDecodeFailedMessage = macwords::kDecodeFailed;

    // Null services: the real ones.
    explicit MacRestartSource(std::shared_ptr<PMSetService> pmset = nullptr,
                              std::shared_ptr<RestartBlockerService> service = nullptr);

    const Words& words() const override;
    // pmset's listing, for its software-update assertions.
    std::optional<AssertionsSnapshot> readListing() const override;
    RestartAnalysis analyze(const std::optional<AssertionsSnapshot>& listing,
                            const std::vector<RunningAppInfo>& runningApps) const override;
    // The stall report decoded: its hung process, or the message that it could not be.
    // An analysis without a stall report comes back as it was.
    RestartAnalysis readPreviousShutdown(const RestartAnalysis& analysis) const override;
    bool canReadPreviousShutdown(const RestartAnalysis& analysis) const override {
        return analysis.stallReportPath.has_value();
    }

private:
    std::shared_ptr<PMSetService> m_pmset;
    std::shared_ptr<RestartBlockerService> m_service;
};

}  // namespace lullwick
