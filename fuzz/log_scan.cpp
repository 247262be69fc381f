// The loginwindow log scan over the text of `log show`.
#include <string>

#include "FuzzSupport.h"
#include "base/Text.h"
#include "mac/RestartBlockerService.h"

using namespace lullwick;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string decoded = text::decodeUtf8Lossy(fuzz::bytes(data, size));
    const std::vector<RestartFinding> findings = RestartBlockerService::loginwindowFindingsFromLog(decoded);
    LULLWICK_FUZZ_CHECK(findings.size() <= 1);
    for (const RestartFinding& finding : findings) {
        LULLWICK_FUZZ_CHECK(finding.severity == RestartSeverity::possible);
        LULLWICK_FUZZ_CHECK(text::isValidUtf8(finding.detail));
        // The head, then at most the last four qualifying lines.
        const std::size_t head = finding.detail.find("\n\n");
        LULLWICK_FUZZ_CHECK(head != std::string::npos);
        const std::string_view lines = std::string_view(finding.detail).substr(head + 2);
        LULLWICK_FUZZ_CHECK(text::splitLines(lines).size() <= 4);
    }
    return 0;
}
