#include "base/Utf8.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace lullwick::text {
namespace {

TEST(TextUtf8, ValidityIsStrict) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", true},
        {"abc", true},
        {std::string("a\0b", 3), true},
        {"\xc3\xa9", true},              // é
        {"\xe2\x82\xac", true},          // €
        {"\xf0\x9f\x98\x80", true},      // 😀
        {"\xed\x9f\xbf", true},          // U+D7FF, just below the surrogates
        {"\xee\x80\x80", true},          // U+E000, just above them
        {"\xf4\x8f\xbf\xbf", true},      // U+10FFFF
        {"\xc0\x80", false},             // overlong NUL
        {"\xc1\xbf", false},             // overlong U+007F
        {"\xe0\x80\x80", false},         // overlong
        {"\xe0\x9f\xbf", false},         // overlong U+07FF
        {"\xf0\x8f\xbf\xbf", false},     // overlong U+FFFF
        {"\xed\xa0\x80", false},         // U+D800
        {"\xed\xbf\xbf", false},         // U+DFFF
        {"\xf4\x90\x80\x80", false},     // U+110000
        {"\xf5\x80\x80\x80", false},
        {"\xff", false},
        {"\x80", false},                 // lone continuation byte
        {"\xe2\x82", false},             // truncated
        {"abc\xf0\x9f\x98", false},      // truncated at the end
        {"\xc3\x28", false},             // lead byte without continuation
    };
    for (const auto& [input, valid] : cases) {
        SCOPED_TRACE(::testing::PrintToString(input));
        EXPECT_EQ(isValidUtf8(input), valid);
        if (valid) {
            EXPECT_EQ(decodeUtf8Lossy(input), input);
        }
    }
}

TEST(TextUtf8, LossyDecodingReplacesEachMaximalSubpart) {
    const std::string R = "\xef\xbf\xbd";  // U+FFFD
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"plain \xc3\xa9 \xf0\x9f\x98\x80", "plain \xc3\xa9 \xf0\x9f\x98\x80"},
        {"\x80", R},                                   // lone continuation byte
        {"a\x80\xbf" "b", "a" + R + R + "b"},         // each stray continuation on its own
        {"\xc3", R},                                   // truncated 2-byte
        {"\xc3(", R + "("},
        {"\xe2\x82", R},                               // truncated 3-byte: one replacement
        {"\xe2\x82(", R + "("},
        {"\xf0\x9f\x98", R},                           // truncated 4-byte
        {"x\xf0\x9f\x98y", "x" + R + "y"},
        {"\xf0\x9f", R},
        {"\xc0\x80", R + R},                            // overlong NUL: C0 never leads
        {"\xc1\xbf", R + R},
        {"\xe0\x80\x80", R + R + R},                     // overlong 3-byte
        {"\xe0\x9f\xbf", R + R + R},
        {"\xf0\x8f\xbf\xbf", R + R + R + R},              // overlong 4-byte
        {"\xed\xa0\x80", R + R + R},                     // U+D800
        {"\xed\xbf\xbf", R + R + R},                     // U+DFFF
        {"\xed\x9f\xbf", "\xed\x9f\xbf"},                // U+D7FF stays
        {"\xf4\x90\x80\x80", R + R + R + R},              // U+110000
        {"\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},          // U+10FFFF stays
        {"\xf5\x80\x80\x80", R + R + R + R},
        {"\xfe\xff", R + R},
        {std::string("a\0\xff", 3), std::string("a\0", 2) + R},
        // The worked example of the Unicode Standard's replacement practice.
        {"\x61\xf1\x80\x80\xe1\x80\xc2\x62\x80\x63\x80\xbf\x64",
         "a" + R + R + R + "b" + R + "c" + R + R + "d"},
        // A fault after a long ASCII run is found and the run kept.
        {std::string(20, 'p') + "\xff" + std::string(9, 'q'), std::string(20, 'p') + R + std::string(9, 'q')},
    };
    for (const auto& [input, expected] : cases) {
        SCOPED_TRACE(::testing::PrintToString(input));
        EXPECT_EQ(decodeUtf8Lossy(std::string_view(input)), expected);
        EXPECT_EQ(decodeUtf8Lossy(std::string(input)), expected);
        EXPECT_TRUE(isValidUtf8(decodeUtf8Lossy(std::string_view(input))));
    }
}

}  // namespace
}  // namespace lullwick::text
