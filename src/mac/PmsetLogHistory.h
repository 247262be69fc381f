#pragma once

#include <memory>
#include <string_view>

#include "base/ProcessRunner.h"
#include "model/History.h"

namespace lullwick {

// The history of a Mac as `pmset -g log` keeps it: its Sleep, Wake and DarkWake lines
// with their reasons, and the assertions created, released and timed out. A line reads
//   2025-02-07 07:00:05 -0500 Sleep               \tEntering Sleep state due to 'Maintenance Sleep':TCPKeepAlive=active Using Batt (Charge:76%) 2 secs
// the time with its offset, the type padded to 20 columns and a tab (a longer type is
// followed by the tab alone), then the message, which further tab-separated columns
// (duration, delay) may follow.
class PmsetLogHistorySource final : public HistorySource {
public:
    static constexpr const char* executablePath = "/usr/bin/pmset";

    explicit PmsetLogHistorySource(std::shared_ptr<ProcessRunner> runner = defaultProcessRunner());
    const HistoryWords& words() const override;
    // `query.file`: a saved `pmset -g log`; otherwise pmset is run.
    Result<HistoryReading, HistoryError> read(const HistoryQuery& query) const override;

    // Pure: the reading of a log's text over the span the query asks for.
    static HistoryReading parse(std::string_view log, const HistoryQuery& query);

private:
    std::shared_ptr<ProcessRunner> m_runner;
};

}  // namespace lullwick
