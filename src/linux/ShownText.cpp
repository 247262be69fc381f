/*
 * Walks the bytes once, turning each character or invalid byte into one piece of output, and stops
 * before the first piece that would pass the limit.
 */
#include "linux/ShownText.h"

#include "base/Text.h"

namespace lullwick::linuxrestart {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

std::string shownText(std::string_view bytes, std::size_t maxBytes) {
    std::string out;
    out.reserve(bytes.size() < maxBytes ? bytes.size() : maxBytes);
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t length = text::sequenceLength(bytes, i);
        std::string_view piece;
        if (length == 0) {
            piece = kReplacement;
            i += 1;
        } else {
            const auto c = static_cast<unsigned char>(bytes[i]);
            if (length == 1 && (c < 0x20 || c == 0x7F)) {
                piece = " ";
            } else {
                piece = bytes.substr(i, length);
            }
            i += length;
        }
        // Pieces go in whole: with a limit of 4, "abc" followed by a two-byte character stays
        // "abc". Stopping, not skipping, keeps later text from closing the gap.
        if (out.size() + piece.size() > maxBytes) break;
        out += piece;
    }
    return out;
}

}  // namespace lullwick::linuxrestart
