#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Plain byte-string helpers of the parsers and reports: splitting, numbers, affixes,
// paths, joining. None of them looks inside a UTF-8 sequence.
namespace lullwick::text {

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

}  // namespace lullwick::text
