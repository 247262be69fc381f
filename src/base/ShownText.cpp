#include "base/ShownText.h"

#include <algorithm>

#include "base/Utf8.h"

namespace lullwick::text {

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

bool isShown(std::string_view text, std::size_t maxBytes) {
    if (text.size() > maxBytes) return false;
    std::size_t i = 0;
    while (i < text.size()) {
        if (isPlainAscii(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        const auto decoded = decodeAt(text, i);
        if (!decoded) return false;
        const char32_t c = decoded->codePoint;
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || isBidiControl(c)) return false;
        i += decoded->length;
    }
    return true;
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

}  // namespace lullwick::text
