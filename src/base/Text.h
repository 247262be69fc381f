#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Text helpers shared by the parsers and reports. All text is UTF-8; the white-space
// sets are kept apart on purpose because the tools' formats use them differently.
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
// Split at every occurrence of `separator`, keeping empty pieces: "a\n" gives "a", "".
std::vector<std::string_view> split(std::string_view s, std::string_view separator);
// Split at every line feed (empty lines kept; a final LF gives a final empty line).
std::vector<std::string_view> splitLines(std::string_view s);

// Optional "+" or "-", then one or more ASCII digits and nothing else, in signed
// 64-bit range. Anything else (blanks, overflow, empty) is not a number.
std::optional<std::int64_t> parseInt64(std::string_view s);

bool startsWith(std::string_view s, std::string_view prefix);
bool endsWith(std::string_view s, std::string_view suffix);
bool contains(std::string_view s, std::string_view needle);
// What follows the last "/" of a path ("/usr/bin/env" → "env"); a text without one whole.
std::string_view baseName(std::string_view path);
std::string join(const std::vector<std::string>& pieces, std::string_view separator);

// The length of the well-formed UTF-8 sequence that starts at byte `i` of `s` (1 to 4), or
// 0 when the bytes there are ill-formed; `subpart`, when given, gets the length of the
// maximal subpart that stands for one replaced character.
std::size_t sequenceLength(std::string_view s, std::size_t i, std::size_t* subpart = nullptr);
bool isValidUtf8(std::string_view bytes);
// Bytes from outside (tool output, saved listings, files) as text: each ill-formed
// sequence becomes one U+FFFD per maximal subpart (the Unicode and WHATWG practice), so
// every valid part survives. Valid input comes back unchanged; the rvalue form then
// hands back the same buffer without a copy.
std::string decodeUtf8Lossy(std::string_view bytes);
std::string decodeUtf8Lossy(std::string&& bytes);
inline std::string decodeUtf8Lossy(const char* bytes) { return decodeUtf8Lossy(std::string_view(bytes)); }

// Text from outside (a bus, a file, a process name, a tool's output) as it may be shown on
// one line of a report or the window: ill-formed bytes become U+FFFD; control characters
// (C0 with tab and line breaks, DEL, C1) become a space; the bidirectional marks,
// embeddings, overrides and isolates that could reorder what is around them are dropped;
// and past `maxBytes` it is cut at a character, "…" following. The one place where such
// text becomes shown text.
inline constexpr std::size_t kShownBytes = 1024;
// A line of a block that quotes evidence (a listing, an error, a finding's detail) is
// shown up to this long: enough for any real one, short of holding a screen up.
inline constexpr std::size_t kShownLineBytes = 4096;
void appendShown(std::string& out, std::string_view outside, std::size_t maxBytes = kShownBytes);
std::string shown(std::string_view outside, std::size_t maxBytes = kShownBytes);
// The text itself, cut at a character past `maxBytes` with "…" following: what JSON keeps
// of an outside value (escaped by the writer, never rewritten).
std::string capped(std::string_view outside, std::size_t maxBytes = kShownBytes);
// The same for a block of lines: each line shown on its own, its line feed and its tabs
// kept.
void appendShownLines(std::string& out, std::string_view outside, std::size_t maxLineBytes);
std::string shownLines(std::string_view outside, std::size_t maxLineBytes);

// Unicode full lower-case mapping with no locale (ICU root).
std::string lowercased(std::string_view s);

// Localized case-insensitive comparison (<0, 0, >0). An empty locale id means the
// user's default locale.
int localizedCaseInsensitiveCompare(std::string_view a, std::string_view b,
                                    const std::string& localeId = {});

// The C library's message for an errno value ("No such file or directory"),
// thread-safe, from whichever strerror_r the library has (POSIX or GNU).
std::string systemErrorMessage(int error);

}  // namespace lullwick::text
