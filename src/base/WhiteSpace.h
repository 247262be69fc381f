#pragma once

#include <string_view>
#include <vector>

// The white-space sets, kept apart on purpose because the tools' formats use them
// differently, and trimming by them. All text is UTF-8.
namespace lullwick::text {

// Tab plus every Unicode space separator (category Zs). LF and CR are not white space.
bool isWhiteSpace(char32_t c);
// White space plus LF, VT, FF, CR, U+0085, U+2028 and U+2029.
bool isWhiteSpaceOrLineBreak(char32_t c);

using CharPredicate = bool (*)(char32_t);

// Drops leading and trailing code points for which `pred` holds. Invalid UTF-8 bytes
// are never dropped (they stop the trim), so the result is always a slice of `s`.
std::string_view trim(std::string_view s, CharPredicate pred);
std::string_view trimWhiteSpace(std::string_view s);
std::string_view trimWhiteSpaceAndLineBreaks(std::string_view s);

// Split at every U+0020, dropping empty pieces; tabs do not separate.
std::vector<std::string_view> splitOnSpaces(std::string_view s);

}  // namespace lullwick::text
