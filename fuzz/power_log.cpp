// Any text read as a saved `pmset -g log`, then told as the story of its last day: the
// timeline covers the span without gaps or overlaps, every finding lies in order with
// no negative length, and the text and the JSON are valid UTF-8 and valid JSON.
#include <string>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "base/Text.h"
#include "mac/PmsetLogHistory.h"
#include "model/HistoryStory.h"
#include "reports/HistoryReport.h"

using namespace lullwick;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = text::decodeUtf8Lossy(std::string(fuzz::bytes(data, size)));
    HistoryQuery query;
    query.now = Timestamp(std::chrono::seconds(1797501766));  // 2026-12-17 10:02:46 UTC
    const HistoryReading reading = PmsetLogHistorySource::parse(text, query);
    for (std::size_t i = 1; i < reading.events.size(); ++i) {
        LULLWICK_FUZZ_CHECK(reading.events[i - 1].at <= reading.events[i].at);
    }
    const HistoryStory story = tellHistory(reading);
    LULLWICK_FUZZ_CHECK(story.from <= story.to);
    for (const HostStory& host : story.hosts) {
        Timestamp at = story.from;
        for (const HistoryStretch& s : host.stretches) {
            LULLWICK_FUZZ_CHECK(s.from == at && s.to > s.from);
            at = s.to;
        }
        LULLWICK_FUZZ_CHECK(host.stretches.empty() || at == story.to);
        for (std::size_t i = 0; i < host.findings.size(); ++i) {
            const HistoryFinding& f = host.findings[i];
            LULLWICK_FUZZ_CHECK(f.duration.count() >= 0 && f.unitTook.count() >= 0);
            if (i > 0) LULLWICK_FUZZ_CHECK(host.findings[i - 1].at <= f.at);
        }
        if (host.headlineFinding) LULLWICK_FUZZ_CHECK(*host.headlineFinding < host.findings.size());
    }
    const std::string told = historyreport::text(story, {"en_US", "UTC"});
    LULLWICK_FUZZ_CHECK(text::isValidUtf8(told));
    const std::string json = historyreport::json(story, {"en_US", "UTC"});
    LULLWICK_FUZZ_CHECK(nlohmann::json::accept(json));
    return 0;
}
