#include "base/LetterCase.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace lullwick::text {
namespace {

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

}  // namespace
}  // namespace lullwick::text
