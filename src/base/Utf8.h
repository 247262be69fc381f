#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// UTF-8 as the other text helpers read it: strict decoding, checking, and the one lossy
// repair for bytes that come from outside.
namespace lullwick::text {

// The length of the well-formed UTF-8 sequence that starts at byte `i` of `s` (1 to 4), or
// 0 when the bytes there are ill-formed; `subpart`, when given, gets the length of the
// maximal subpart that stands for one replaced character.
std::size_t sequenceLength(std::string_view s, std::size_t i, std::size_t* subpart = nullptr);

struct DecodedCodePoint {
    char32_t codePoint;
    std::size_t length;  // in bytes
};
// The code point that starts at byte `i`, strictly: no overlong forms, no surrogates,
// nothing above U+10FFFF, no truncated sequences.
std::optional<DecodedCodePoint> decodeAt(std::string_view s, std::size_t i);
// The code point that ends just before byte `end`, if the bytes there form one.
std::optional<DecodedCodePoint> decodeBefore(std::string_view s, std::size_t end);

bool isValidUtf8(std::string_view bytes);
// Bytes from outside (tool output, saved listings, files) as text: each ill-formed
// sequence becomes one U+FFFD per maximal subpart (the Unicode and WHATWG practice), so
// every valid part survives. Valid input comes back unchanged; the rvalue form then
// hands back the same buffer without a copy.
std::string decodeUtf8Lossy(std::string_view bytes);
std::string decodeUtf8Lossy(std::string&& bytes);
inline std::string decodeUtf8Lossy(const char* bytes) { return decodeUtf8Lossy(std::string_view(bytes)); }

}  // namespace lullwick::text
