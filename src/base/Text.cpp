#include "base/Text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <map>
#include <memory>

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>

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

namespace {

struct Decoded {
    char32_t codePoint;
    std::size_t length;
};

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Strict decoding of the code point that starts at `i`: no overlong forms, no
// surrogates, nothing above U+10FFFF, no truncated sequences.
std::optional<Decoded> decodeAt(std::string_view s, std::size_t i) {
    if (i >= s.size()) return std::nullopt;
    const std::size_t length = sequenceLength(s, i);
    if (length == 0) return std::nullopt;
    static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t cp = static_cast<unsigned char>(s[i]) & kLeadBits[length];
    for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return Decoded{cp, length};
}

// The code point that ends just before `end`, if the bytes there form one.
std::optional<Decoded> decodeBefore(std::string_view s, std::size_t end) {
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

}  // namespace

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

std::vector<std::string_view> split(std::string_view s, std::string_view separator) {
    if (separator.empty()) {
        // Nothing to split at; an empty separator would otherwise never advance.
        return {s};
    }
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t found = s.find(separator, start);
        if (found == std::string_view::npos) {
            pieces.push_back(s.substr(start));
            return pieces;
        }
        pieces.push_back(s.substr(start, found - start));
        start = found + separator.size();
    }
}

std::vector<std::string_view> splitLines(std::string_view s) { return split(s, "\n"); }

std::optional<std::int64_t> parseInt64(std::string_view s) {
    std::string_view digits = s;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        digits.remove_prefix(1);
    }
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    // from_chars takes a leading minus itself (so INT64_MIN parses) but no plus.
    const std::string_view number = (!s.empty() && s.front() == '+') ? digits : s;
    std::int64_t value = 0;
    const char* last = number.data() + number.size();
    const auto [ptr, ec] = std::from_chars(number.data(), last, value, 10);
    if (ec != std::errc{} || ptr != last) {
        return std::nullopt;
    }
    return value;
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.starts_with(prefix); }

bool endsWith(std::string_view s, std::string_view suffix) { return s.ends_with(suffix); }

bool contains(std::string_view s, std::string_view needle) {
    return s.find(needle) != std::string_view::npos;
}

std::string_view baseName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string join(const std::vector<std::string>& pieces, std::string_view separator) {
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            joined.append(separator);
        }
        joined.append(pieces[i]);
    }
    return joined;
}

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";              // U+2026

bool isPlainAscii(unsigned char c) { return c >= 0x20 && c < 0x7F; }

// Bidirectional formatting characters: ALM, LRM, RLM, the embeddings and overrides, the
// isolates.
bool isBidiControl(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// `keepTabs`: a block's lines keep their tabs (pmset indents its continuation lines so).
void appendShownText(std::string& out, std::string_view outside, std::size_t maxBytes, bool keepTabs) {
    std::size_t written = 0;
    std::size_t i = 0;
    while (i < outside.size()) {
        // A run of printable ASCII is copied as it is.
        std::size_t run = i;
        while (run < outside.size() && isPlainAscii(static_cast<unsigned char>(outside[run]))) ++run;
        if (run > i) {
            const std::size_t take = std::min(run - i, maxBytes - written);
            out.append(outside.substr(i, take));
            written += take;
            i += take;
            if (i < run) break;  // cut inside the run
            continue;
        }
        std::string_view piece;
        std::size_t consumed = 1;
        if (const auto decoded = decodeAt(outside, i); !decoded) {
            piece = kReplacementCharacter;
        } else {
            consumed = decoded->length;
            const char32_t c = decoded->codePoint;
            if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F)) {  // C0, DEL, C1
                piece = keepTabs && c == U'\t' ? std::string_view("\t") : std::string_view(" ");
            } else if (isBidiControl(c)) {
                piece = {};
            } else {
                piece = outside.substr(i, consumed);
            }
        }
        if (written + piece.size() > maxBytes) break;
        out.append(piece);
        written += piece.size();
        i += consumed;
    }
    if (i < outside.size()) out.append(kEllipsis);
}

}  // namespace

void appendShown(std::string& out, std::string_view outside, std::size_t maxBytes) {
    appendShownText(out, outside, maxBytes, false);
}

std::string shown(std::string_view outside, std::size_t maxBytes) {
    std::string out;
    out.reserve(std::min(outside.size(), maxBytes) + kEllipsis.size());
    appendShown(out, outside, maxBytes);
    return out;
}

std::string capped(std::string_view outside, std::size_t maxBytes) {
    if (outside.size() <= maxBytes) return std::string(outside);
    std::size_t end = maxBytes;
    // Back to the start of the character the cut would fall in.
    while (end > 0 && (static_cast<unsigned char>(outside[end]) & 0xC0) == 0x80) --end;
    std::string out(outside.substr(0, end));
    out.append(kEllipsis);
    return out;
}

void appendShownLines(std::string& out, std::string_view outside, std::size_t maxLineBytes) {
    std::size_t start = 0;
    while (start <= outside.size()) {
        const std::size_t lineFeed = outside.find('\n', start);
        const std::size_t end = lineFeed == std::string_view::npos ? outside.size() : lineFeed;
        appendShownText(out, outside.substr(start, end - start), maxLineBytes, true);
        if (lineFeed == std::string_view::npos) break;
        out += '\n';
        start = lineFeed + 1;
    }
}

std::string shownLines(std::string_view outside, std::size_t maxLineBytes) {
    std::string out;
    out.reserve(outside.size());
    appendShownLines(out, outside, maxLineBytes);
    return out;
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

std::string lowercased(std::string_view s) {
    std::string lower;
    icu::StringByteSink<std::string> sink(&lower, static_cast<int32_t>(s.size()));
    UErrorCode status = U_ZERO_ERROR;
    // "" is the root locale: no Turkish or Lithuanian special cases.
    icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(s.data(), static_cast<int32_t>(s.size())),
                              sink, nullptr, status);
    if (U_FAILURE(status)) {
        return std::string(s);
    }
    return lower;
}

namespace {

// Opening a collator is costly and sorting compares often; each thread keeps its own,
// since a Collator must not be used from two threads at once.
icu::Collator* collatorFor(const std::string& localeId) {
    thread_local std::map<std::string, std::unique_ptr<icu::Collator>> collators;
    auto it = collators.find(localeId);
    if (it != collators.end()) {
        return it->second.get();
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale =
        localeId.empty() ? icu::Locale::getDefault() : icu::Locale(localeId.c_str());
    // The C and POSIX locales come through as en_US_POSIX, whose collation orders by
    // code point with capitals first; that would make this comparison case-sensitive.
    if (std::string_view(locale.getVariant()) == "POSIX") {
        locale = icu::Locale::getRoot();
    }
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !collator) {
        collator.reset();
    } else {
        // Secondary strength: letters and accents count, case does not.
        collator->setStrength(icu::Collator::SECONDARY);
    }
    auto* raw = collator.get();
    collators.emplace(localeId, std::move(collator));
    return raw;
}

int sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

int localizedCaseInsensitiveCompare(std::string_view a, std::string_view b,
                                    const std::string& localeId) {
    if (icu::Collator* collator = collatorFor(localeId)) {
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult result = collator->compareUTF8(
            icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
            icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
        if (U_SUCCESS(status)) {
            return static_cast<int>(result);
        }
    }
    // Without a collator, fall back to comparing the lower-cased bytes.
    return sign(lowercased(a).compare(lowercased(b)));
}

#if defined(LULLWICK_POSIX_STRERROR_R) && defined(__GLIBC__)
// A build that checks the POSIX form on glibc: the C++ compiler asks for the GNU one
// (_GNU_SOURCE), and glibc keeps the POSIX one under this name.
extern "C" int __xpg_strerror_r(int error, char* buffer, std::size_t size);
#define LULLWICK_STRERROR_R __xpg_strerror_r
#else
#define LULLWICK_STRERROR_R ::strerror_r
#endif

namespace {

// The library picks the form; overloading on its return type takes either.
// POSIX: 0 with the message in `buffer`, or an error (which may still leave one there).
[[maybe_unused]] std::string strerrorMessage(int status, const char* buffer, int error) {
    if (status == 0 || buffer[0] != '\0') return buffer;
    return "Unknown error " + std::to_string(error);
}

// GNU: the message itself, which need not be in `buffer`.
[[maybe_unused]] std::string strerrorMessage(const char* message, const char*, int error) {
    if (message != nullptr) return message;
    return "Unknown error " + std::to_string(error);
}

}  // namespace

std::string systemErrorMessage(int error) {
    std::array<char, 256> buffer{};
    return strerrorMessage(LULLWICK_STRERROR_R(error, buffer.data(), buffer.size()), buffer.data(), error);
}

}  // namespace lullwick::text
