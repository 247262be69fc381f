#include "base/Strings.h"

#include <algorithm>
#include <charconv>

namespace lullwick::text {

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

}  // namespace lullwick::text
