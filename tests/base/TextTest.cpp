#include "base/Text.h"

#include <algorithm>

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

TEST(TextBaseName, IsWhatFollowsTheLastSlash) {
    const std::vector<std::pair<std::string_view, std::string_view>> cases = {
        {"/usr/bin/env", "env"}, {"env", "env"}, {"org.gnome.Totem", "org.gnome.Totem"},
        {"/usr/lib/chromium/", ""}, {"", ""}, {"a/b/c.desktop", "c.desktop"},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(text::baseName(path), name) << path;
}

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

TEST(TextLowercased, UsesFullRootMapping) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"HELLO World 42", "hello world 42"},
        {"I", "i"},                         // root locale: no dotless ı
        {"\u0130", "i\u0307"},              // İ → i + combining dot above
        {"\u03A3\u0391\u03A3", "\u03C3\u03B1\u03C2"},  // ΣΑΣ → σας, final sigma
        {"\u00C0\u00C9\u00D6", "\u00E0\u00E9\u00F6"},
        {"\u1E9E", "\u00DF"},               // capital sharp s
        {"already lower", "already lower"},
        {"A\xff" "B\xc0\x80", "a\xff" "b\xc0\x80"},  // invalid bytes pass through unchanged
    };
    for (const auto& [input, expected] : cases) {
        SCOPED_TRACE(input);
        EXPECT_EQ(lowercased(input), expected);
    }
}

TEST(TextCollation, SortsCaseInsensitivelyForTheLocale) {
    // "" is the default locale, which is en_US_POSIX when the process runs in the C locale.
    for (const std::string locale : {"en_US", "de_DE", "en_US_POSIX", ""}) {
        SCOPED_TRACE(locale);
        std::vector<std::string> names = {"Preview", "maps", "Mail"};
        std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
            return localizedCaseInsensitiveCompare(a, b, locale) < 0;
        });
        EXPECT_EQ(names, (std::vector<std::string>{"Mail", "maps", "Preview"}));
        EXPECT_EQ(localizedCaseInsensitiveCompare("MAIL", "mail", locale), 0);
        EXPECT_LT(localizedCaseInsensitiveCompare("resume", "R\u00C9SUM\u00C9", locale), 0);
        EXPECT_GT(localizedCaseInsensitiveCompare("b", "A", locale), 0);
        EXPECT_LT(localizedCaseInsensitiveCompare("", "a", locale), 0);
    }
}

TEST(TextCollation, FollowsTheLocalesAlphabet) {
    // Swedish puts å after z; English sorts it with a.
    EXPECT_LT(localizedCaseInsensitiveCompare("\u00E5", "z", "en_US"), 0);
    EXPECT_GT(localizedCaseInsensitiveCompare("\u00C5", "z", "sv_SE"), 0);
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

namespace lullwick {
namespace {

// What a bus, a file or a process name can hold, as a report or the window shows it.
TEST(ShownText, ControlsBidiAndBadBytesNeverReachTheScreen) {
    struct Case {
        const char* name;
        std::string outside;
        std::string shown;
    };
    const std::vector<Case> cases{
        {"plain text stays", "Playing video", "Playing video"},
        {"accents and symbols stay", "Caf\u00e9 \u201cSync\u201d \u2192 \u2026", "Caf\u00e9 \u201cSync\u201d \u2192 \u2026"},
        {"an escape sequence cannot clear the screen", "\x1b[2J\x1b[HNothing", " [2J [HNothing"},
        {"bell, backspace, carriage return, tab", "a\x07" "b\x08" "c\rd\te", "a b c d e"},
        {"a line feed cannot split a row", "name\nforged row", "name forged row"},
        {"DEL and C1 controls", "x\x7fy\u0085z\u009b", "x y z "},
        {"right-to-left override dropped", "backup\u202etxt.exe", "backuptxt.exe"},
        {"isolates and marks dropped", "\u2066a\u2069\u200eb\u200f\u061c", "ab"},
        {"bytes that are not UTF-8", "ok\xff\xfe!", "ok\ufffd\ufffd!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text::shown(c.outside), c.shown);
    }
}

TEST(ShownText, LongTextIsCutAtACharacterWithAnEllipsis) {
    EXPECT_EQ(text::shown(std::string(2000, 'x'), 10), "xxxxxxxxxx\u2026");
    // Nine ASCII bytes, then a two-byte character that does not fit in ten.
    EXPECT_EQ(text::shown("123456789\u00e9", 10), "123456789\u2026");
    EXPECT_EQ(text::shown("1234567890", 10), "1234567890");
    EXPECT_EQ(text::shown(std::string(64 * 1024, 'y')).size(), text::kShownBytes + 3);
}

TEST(ShownText, LinesKeepTheirLineFeedsAndTabsEachCutOnItsOwn) {
    EXPECT_EQ(text::shownLines("\tCreated for PID: 1.\n\x1b]0;title\x07\nlast", 100),
              "\tCreated for PID: 1.\n ]0;title \nlast");
    EXPECT_EQ(text::shownLines("abcdef\nab\n", 3), "abc\u2026\nab\n");
}

}  // namespace
}  // namespace lullwick
