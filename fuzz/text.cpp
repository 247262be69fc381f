// The text helpers every parser stands on: lossy decoding, trimming and splitting.
#include <string>

#include "FuzzSupport.h"
#include "base/Text.h"

using namespace lullwick;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::bytes(data, size);

    const std::string decoded = text::decodeUtf8Lossy(input);
    LULLWICK_FUZZ_CHECK(text::isValidUtf8(decoded));
    // Decoding is idempotent: text that was already decoded passes through unchanged.
    LULLWICK_FUZZ_CHECK(text::decodeUtf8Lossy(std::string_view(decoded)) == decoded);
    if (text::isValidUtf8(input)) LULLWICK_FUZZ_CHECK(decoded == input);
    // Each replacement stands for at least one byte and takes three.
    LULLWICK_FUZZ_CHECK(decoded.size() <= 3 * input.size());
    // The same bytes handed over as an owned string must decode as the view does.
    LULLWICK_FUZZ_CHECK(text::decodeUtf8Lossy(std::string(input)) == decoded);

    for (const std::string_view s : {input, std::string_view(decoded)}) {
        const std::string_view trimmed = text::trimWhiteSpaceAndLineBreaks(s);
        // Trimming returns a view that lies inside its argument, not a copy, so the argument has
        // to outlive it.
        LULLWICK_FUZZ_CHECK(trimmed.data() >= s.data() && trimmed.data() + trimmed.size() <= s.data() + s.size());
        LULLWICK_FUZZ_CHECK(text::trimWhiteSpace(trimmed).size() <= trimmed.size());

        std::string joined;
        bool first = true;
        for (const std::string_view line : text::splitLines(s)) {
            // The break goes before each line but the first, so "a\n" must split into "a" and an
            // empty line to join back to itself.
            if (!first) joined += '\n';
            joined += line;
            first = false;
        }
        LULLWICK_FUZZ_CHECK(joined == s);
        for (const std::string_view piece : text::splitOnSpaces(s)) {
            LULLWICK_FUZZ_CHECK(!piece.empty() && piece.find(' ') == std::string_view::npos);
        }
        if (const auto number = text::parseInt64(s)) {
            const std::string written = std::to_string(*number);
            // Writing the number out can only shorten it: "007" gives "7".
            LULLWICK_FUZZ_CHECK(written.size() <= s.size());
        }
    }
    (void)text::lowercased(decoded);
    if (size >= 2) {
        // The cut is by bytes and may fall inside a character, so the comparison also meets text
        // that is not valid UTF-8.
        const std::string_view a = std::string_view(decoded).substr(0, decoded.size() / 2);
        const std::string_view b = std::string_view(decoded).substr(decoded.size() / 2);
        const int forward = text::localizedCaseInsensitiveCompare(a, b, "en_US");
        const int backward = text::localizedCaseInsensitiveCompare(b, a, "en_US");
        // If a sorts after b, then b must sort before a, and neither may hold without the other; a
        // sort relies on that.
        LULLWICK_FUZZ_CHECK((forward > 0) == (backward < 0));
    }
    return 0;
}
