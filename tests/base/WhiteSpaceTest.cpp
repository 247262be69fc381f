#include "base/WhiteSpace.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace lullwick::text {
namespace {

struct WhiteSpaceCase {
    char32_t c;
    bool whiteSpace;
    bool whiteSpaceOrLineBreak;
};

TEST(TextWhiteSpace, SetsAreKeptApart) {
    const std::vector<WhiteSpaceCase> cases = {
        {U'\t', true, true},      {U' ', true, true},       {U'\u00A0', true, true},
        {U'\u1680', true, true},  {U'\u2007', true, true},  {U'\u202F', true, true},
        {U'\u205F', true, true},  {U'\u3000', true, true},  {U'\n', false, true},
        {U'\v', false, true},     {U'\f', false, true},     {U'\r', false, true},
        {U'\u0085', false, true}, {U'\u2028', false, true}, {U'\u2029', false, true},
        {U'\u001C', false, false}, {U'\u200B', false, false}, {U'\uFEFF', false, false},
        {U'a', false, false},     {U'\0', false, false},    {char32_t{0x110000}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<std::uint32_t>(c.c));
        EXPECT_EQ(isWhiteSpace(c.c), c.whiteSpace);
        EXPECT_EQ(isWhiteSpaceOrLineBreak(c.c), c.whiteSpaceOrLineBreak);
    }
}

struct TrimCase {
    std::string input;
    std::string whiteSpace;
    std::string whiteSpaceAndLineBreaks;
};

TEST(TextTrim, DropsOnlyItsOwnSetAtBothEnds) {
    const std::vector<TrimCase> cases = {
        {"", "", ""},
        {"   ", "", ""},
        {"  a b \t", "a b", "a b"},
        {"\n a \n", "\n a \n", "a"},
        {"\r\n\tx\u2028\n", "\r\n\tx\u2028\n", "x"},
        {"\u00A0x\u3000", "x", "x"},
        {"\u202Fx y\u2003\u2003", "x y", "x y"},
        {"a\u3000\u3000", "a", "a"},
        {"\u200Bx\u200B", "\u200Bx\u200B", "\u200Bx\u200B"},
        // Invalid bytes stop the trim and stay in the result.
        {"\xff  a  \xff", "\xff  a  \xff", "\xff  a  \xff"},
        {" \xff a ", "\xff a", "\xff a"},
        {"a \xe3\x80", "a \xe3\x80", "a \xe3\x80"},
        {"a \x80", "a \x80", "a \x80"},
        {"\xc0\xa0x\xc0\xa0", "\xc0\xa0x\xc0\xa0", "\xc0\xa0x\xc0\xa0"},
        {"\x80\x80\x80\x80 ", "\x80\x80\x80\x80", "\x80\x80\x80\x80"},
        {"\xe3\x80\x80\x80", "\x80", "\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(trimWhiteSpace(c.input), c.whiteSpace);
        EXPECT_EQ(trimWhiteSpaceAndLineBreaks(c.input), c.whiteSpaceAndLineBreaks);
    }
}

TEST(TextTrim, ResultIsASliceOfTheInput) {
    const std::string input = " \u3000abc\t";
    const std::string_view trimmed = trimWhiteSpace(input);
    ASSERT_EQ(trimmed, "abc");
    EXPECT_EQ(trimmed.data(), input.data() + 4);
}

TEST(TextTrim, TakesAnyPredicate) {
    const auto isDigit = [](char32_t c) { return c >= U'0' && c <= U'9'; };
    EXPECT_EQ(trim("12ab34", isDigit), "ab");
    EXPECT_EQ(trim("1234", isDigit), "");
}

using Pieces = std::vector<std::string_view>;

TEST(TextSplit, SplitOnSpacesUsesPlainSpaceOnlyAndDropsEmptyPieces) {
    const std::vector<std::pair<std::string, Pieces>> cases = {
        {"", {}},
        {"   ", {}},
        {"a", {"a"}},
        {"  a  b\tc  ", {"a", "b\tc"}},
        {"a\u00A0b c", {"a\u00A0b", "c"}},
        {"x\ny z", {"x\ny", "z"}},
    };
    for (const auto& [input, expected] : cases) {
        SCOPED_TRACE(input);
        EXPECT_EQ(splitOnSpaces(input), expected);
    }
}

}  // namespace
}  // namespace lullwick::text
