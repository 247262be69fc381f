#include "base/Utf8.h"

#include <cstdint>
#include <cstring>

namespace lullwick::text {

std::size_t sequenceLength(std::string_view s, std::size_t i, std::size_t* subpart) {
    std::size_t ignored = 0;
    if (subpart == nullptr) subpart = &ignored;
    const auto b0 = static_cast<unsigned char>(s[i]);
    *subpart = 1;
    if (b0 < 0x80) return 1;
    std::size_t length = 0;
    // The range of the second byte narrows for the leads that could start an
    // overlong form, a surrogate or a code point above U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0) low = 0xA0;
        if (b0 == 0xED) high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0) low = 0x90;
        if (b0 == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (i + k >= s.size()) return 0;
        const auto b = static_cast<unsigned char>(s[i + k]);
        if (b < low || b > high) return 0;
        low = 0x80;
        high = 0xBF;
        *subpart = k + 1;
    }
    return length;
}

std::optional<DecodedCodePoint> decodeAt(std::string_view s, std::size_t i) {
    if (i >= s.size()) return std::nullopt;
    const std::size_t length = sequenceLength(s, i);
    if (length == 0) return std::nullopt;
    static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t cp = static_cast<unsigned char>(s[i]) & kLeadBits[length];
    for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return DecodedCodePoint{cp, length};
}

namespace {

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

std::optional<DecodedCodePoint> decodeBefore(std::string_view s, std::size_t end) {
    for (std::size_t length = 1; length <= 4 && length <= end; ++length) {
        const auto b = static_cast<unsigned char>(s[end - length]);
        if (isContinuation(b)) {
            continue;
        }
        const auto decoded = decodeAt(s.substr(0, end), end - length);
        if (decoded && decoded->length == length) {
            return decoded;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

bool isValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto decoded = decodeAt(bytes, i);
        if (!decoded) {
            return false;
        }
        i += decoded->length;
    }
    return true;
}

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Where the first ill-formed sequence starts, or the size when there is none.
std::size_t firstIllFormed(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        // Runs of ASCII are by far the most common; skip them 32 bytes at a time, then
        // eight (memcpy is one unaligned load each).
        constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
        while (i + 32 <= s.size()) {
            std::uint64_t words[4];
            std::memcpy(words, s.data() + i, sizeof words);
            if (((words[0] | words[1] | words[2] | words[3]) & kHighBits) != 0) break;
            i += 32;
        }
        while (i + 8 <= s.size()) {
            std::uint64_t word = 0;
            std::memcpy(&word, s.data() + i, sizeof word);
            if ((word & kHighBits) != 0) break;
            i += 8;
        }
        if (i >= s.size()) break;
        std::size_t subpart = 0;
        const std::size_t length = sequenceLength(s, i, &subpart);
        if (length == 0) return i;
        i += length;
    }
    return s.size();
}

std::string repairFrom(std::string_view s, std::size_t bad) {
    std::string out;
    out.reserve(s.size() + 16);
    out.append(s.substr(0, bad));
    std::size_t i = bad;
    while (i < s.size()) {
        std::size_t subpart = 0;
        const std::size_t length = sequenceLength(s, i, &subpart);
        if (length == 0) {
            out.append(kReplacement);
            i += subpart;
        } else {
            out.append(s.substr(i, length));
            i += length;
        }
    }
    return out;
}

}  // namespace

std::string decodeUtf8Lossy(std::string_view bytes) {
    const std::size_t bad = firstIllFormed(bytes);
    if (bad == bytes.size()) return std::string(bytes);
    return repairFrom(bytes, bad);
}

std::string decodeUtf8Lossy(std::string&& bytes) {
    const std::size_t bad = firstIllFormed(bytes);
    if (bad == bytes.size()) return std::move(bytes);
    return repairFrom(bytes, bad);
}

}  // namespace lullwick::text
