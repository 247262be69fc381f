// The step where outside text becomes shown text: whatever comes in, what goes out is
// valid UTF-8, holds no control character and no bidirectional control, and is bounded.
#include <string>

#include "FuzzSupport.h"
#include "base/Text.h"

using namespace lullwick;

namespace {

bool hasBidiControl(const std::string& s) {
    for (const char* mark : {"\u061c", "\u200e", "\u200f", "\u202a", "\u202b", "\u202c", "\u202d", "\u202e", "\u2066",
                             "\u2067", "\u2068", "\u2069"}) {
        if (s.find(mark) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::bytes(data, size);
    // A cap of a few bytes too, so that cutting inside a character is tried.
    const std::size_t cap = size == 0 ? 1 : 1 + static_cast<unsigned char>(input[0]) % 40;

    for (const std::size_t maxBytes : {cap, text::kShownBytes}) {
        const std::string line = text::shown(input, maxBytes);
        LULLWICK_FUZZ_CHECK(text::isValidUtf8(line));
        LULLWICK_FUZZ_CHECK(line.size() <= maxBytes + 3);
        for (char c : line) LULLWICK_FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
        LULLWICK_FUZZ_CHECK(line.find("\xc2\x80") == std::string::npos && line.find("\xc2\x9b") == std::string::npos);
        LULLWICK_FUZZ_CHECK(!hasBidiControl(line));
        // Shown text is shown as it is.
        if (line.size() <= maxBytes) LULLWICK_FUZZ_CHECK(text::shown(line, maxBytes) == line);

        const std::string lines = text::shownLines(input, maxBytes);
        LULLWICK_FUZZ_CHECK(text::isValidUtf8(lines));
        for (char c : lines) {
            LULLWICK_FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 || c == '\n' || c == '\t');
        }
        LULLWICK_FUZZ_CHECK(!hasBidiControl(lines));
        std::size_t inputLines = 1;
        for (char c : input) inputLines += c == '\n';
        std::size_t shownLineCount = 1;
        for (char c : lines) shownLineCount += c == '\n';
        LULLWICK_FUZZ_CHECK(shownLineCount == inputLines);
    }
    return 0;
}
