// The culprit line of a decoded stall report.
#include <string>

#include "FuzzSupport.h"
#include "base/Text.h"
#include "mac/RestartBlockerService.h"

using namespace lullwick;

// Extracts once from the raw bytes and once from their lossy UTF-8 decoding; a report that yields
// no culprit passes unchecked.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::bytes(data, size);
    const std::string decoded = text::decodeUtf8Lossy(input);
    for (const std::string_view report : {input, std::string_view(decoded)}) {
        if (const auto culprit = RestartBlockerService::extractCulprit(report)) {
            LULLWICK_FUZZ_CHECK(!culprit->empty());
            // The culprit is looked up in the same form it was extracted from, so any rewording
            // aborts.
            LULLWICK_FUZZ_CHECK(text::contains(report, *culprit));
            LULLWICK_FUZZ_CHECK(culprit->find('\n') == std::string::npos);
        }
    }
    return 0;
}
