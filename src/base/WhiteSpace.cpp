#include "base/WhiteSpace.h"

#include <unicode/uchar.h>

#include "base/Utf8.h"

namespace lullwick::text {

bool isWhiteSpace(char32_t c) {
    // ASCII has one space separator; the tools' output is nearly all ASCII.
    if (c < 0x80) {
        return c == U' ' || c == U'\t';
    }
    if (c > 0x10FFFF) {
        return false;
    }
    return u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

bool isWhiteSpaceOrLineBreak(char32_t c) {
    switch (c) {
        case U'\n':
        case U'\v':
        case U'\f':
        case U'\r':
        case U'\u0085':
        case U'\u2028':
        case U'\u2029':
            return true;
        default:
            return isWhiteSpace(c);
    }
}

std::string_view trim(std::string_view s, CharPredicate pred) {
    // An ASCII byte is its own code point: only the others need decoding.
    const auto isAscii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    std::size_t begin = 0;
    while (begin < s.size()) {
        if (isAscii(s[begin])) {
            if (!pred(static_cast<char32_t>(s[begin]))) break;
            ++begin;
            continue;
        }
        const auto decoded = decodeAt(s, begin);
        if (!decoded || !pred(decoded->codePoint)) {
            break;
        }
        begin += decoded->length;
    }
    s.remove_prefix(begin);
    std::size_t end = s.size();
    while (end > 0) {
        if (isAscii(s[end - 1])) {
            if (!pred(static_cast<char32_t>(s[end - 1]))) break;
            --end;
            continue;
        }
        const auto decoded = decodeBefore(s, end);
        if (!decoded || !pred(decoded->codePoint)) {
            break;
        }
        end -= decoded->length;
    }
    return s.substr(0, end);
}

std::string_view trimWhiteSpace(std::string_view s) { return trim(s, isWhiteSpace); }

std::string_view trimWhiteSpaceAndLineBreaks(std::string_view s) {
    return trim(s, isWhiteSpaceOrLineBreak);
}

std::vector<std::string_view> splitOnSpaces(std::string_view s) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= s.size()) {
        const std::size_t space = s.find(' ', start);
        const std::size_t stop = space == std::string_view::npos ? s.size() : space;
        if (stop > start) {
            pieces.push_back(s.substr(start, stop - start));
        }
        if (space == std::string_view::npos) {
            break;
        }
        start = space + 1;
    }
    return pieces;
}

}  // namespace lullwick::text
