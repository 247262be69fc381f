// The held time of an assertion ("00:42:10") as the Summary words it.
#include <string>

#include "FuzzSupport.h"
#include "base/Text.h"
#include "reports/SummaryRules.h"

using namespace lullwick;

// Words the input both as raw bytes and as their lossy UTF-8 decoding, so malformed text reaches
// both functions too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::bytes(data, size);
    const std::string decoded = text::decodeUtf8Lossy(input);
    for (const std::string_view timeHeld : {input, std::string_view(decoded)}) {
        const std::string pretty = summary::prettyDuration(timeHeld);
        const summary::HeldDurationLabel label = summary::heldDurationLabel(timeHeld);
        // Output must be valid UTF-8 only when the input was: malformed bytes may pass through,
        // but splitting a multi-byte character of valid text aborts.
        if (text::isValidUtf8(timeHeld)) {
            LULLWICK_FUZZ_CHECK(text::isValidUtf8(pretty));
            LULLWICK_FUZZ_CHECK(text::isValidUtf8(label.text));
            LULLWICK_FUZZ_CHECK(text::isValidUtf8(label.helpText));
        }
    }
    return 0;
}
