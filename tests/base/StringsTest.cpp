#include "base/Strings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace lullwick::text {
namespace {

using Pieces = std::vector<std::string_view>;

TEST(TextBaseName, IsWhatFollowsTheLastSlash) {
    const std::vector<std::pair<std::string_view, std::string_view>> cases = {
        {"/usr/bin/env", "env"}, {"env", "env"}, {"org.gnome.Totem", "org.gnome.Totem"},
        {"/usr/lib/chromium/", ""}, {"", ""}, {"a/b/c.desktop", "c.desktop"},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(text::baseName(path), name) << path;
}

TEST(TextSplit, SplitKeepsEmptyPieces) {
    struct Case {
        std::string input;
        std::string separator;
        Pieces expected;
    };
    const std::vector<Case> cases = {
        {"a\n", "\n", {"a", ""}},
        {"", "\n", {""}},
        {"\n", "\n", {"", ""}},
        {"a::b::", "::", {"a", "b", ""}},
        {"::", "::", {"", ""}},
        {"a:::b", "::", {"a", ":b"}},
        {"abc", "", {"abc"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input + " / " + c.separator);
        EXPECT_EQ(split(c.input, c.separator), c.expected);
    }
}

TEST(TextSplit, SplitLinesAtLineFeedsOnly) {
    const std::vector<std::pair<std::string, Pieces>> cases = {
        {"", {""}},
        {"one", {"one"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\nb\n", {"a", "b", ""}},
        {"a\r\nb", {"a\r", "b"}},
        {"a\u2028b", {"a\u2028b"}},
    };
    for (const auto& [input, expected] : cases) {
        SCOPED_TRACE(input);
        EXPECT_EQ(splitLines(input), expected);
    }
}

TEST(TextParseInt64, AcceptsOnlySignAndDigitsInRange) {
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
        {"0", 0},
        {"42", 42},
        {"+5", 5},
        {"-0", 0},
        {"-17", -17},
        {"007", 7},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"--1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1\n", std::nullopt},
        {"0x1", std::nullopt},
        {"1e3", std::nullopt},
        {"1.0", std::nullopt},
        {"\u0661", std::nullopt},  // ARABIC-INDIC DIGIT ONE is not an ASCII digit
        {std::string("1\0", 2), std::nullopt},
    };
    for (const auto& [input, expected] : cases) {
        SCOPED_TRACE(input);
        EXPECT_EQ(parseInt64(input), expected);
    }
}

TEST(TextBasics, AffixesContainsAndJoin) {
    EXPECT_TRUE(startsWith("pmset -g", "pmset"));
    EXPECT_FALSE(startsWith("pm", "pmset"));
    EXPECT_TRUE(endsWith("report.spin", ".spin"));
    EXPECT_FALSE(endsWith("report.spin", ".spi"));
    EXPECT_TRUE(contains("abc", ""));
    EXPECT_TRUE(contains("abc", "bc"));
    EXPECT_FALSE(contains("abc", "cb"));
    EXPECT_EQ(join({}, ", "), "");
    EXPECT_EQ(join({"a"}, ", "), "a");
    EXPECT_EQ(join({"a", "", "c"}, ", "), "a, , c");
}

}  // namespace
}  // namespace lullwick::text
