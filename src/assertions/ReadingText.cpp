/*
 * Turns slices back into views and adds to the made text. Slices hold offsets, so they outlast a
 * reallocation of m_made, while a view into it holds only until the next append.
 */
#include "assertions/ReadingText.h"

namespace lullwick {

std::string_view ReadingText::view(TextSlice slice) const {
    if (!slice.present()) return {};
    const bool made = (slice.offset & TextSlice::kMadeBit) != 0;
    const std::string& text = made ? m_made : m_listing;
    const std::size_t offset = slice.offset & ~TextSlice::kMadeBit;
    return std::string_view(text).substr(offset, slice.length);
}

std::optional<TextSlice> ReadingText::add(std::string_view piece) {
    const std::size_t begin = beginMade();
    // Subtracting after begin is known to fit cannot wrap, as begin + piece.size() could; a
    // refused piece leaves m_made untouched.
    if (begin > kMaxOffset || piece.size() > kMaxOffset - begin) return std::nullopt;
    m_made += piece;
    return finishMade(begin);
}

std::optional<TextSlice> ReadingText::finishMade(std::size_t begin) {
    const std::size_t length = m_made.size() - begin;
    if (begin > kMaxOffset || length > kMaxOffset) {
        // Cuts off what was appended since begin, so a refused text leaves nothing behind.
        m_made.resize(begin);
        return std::nullopt;
    }
    return TextSlice{static_cast<std::uint32_t>(begin) | TextSlice::kMadeBit, static_cast<std::uint32_t>(length)};
}

std::size_t ReadingText::appendMadeOf(const ReadingText& part) {
    const std::size_t begin = m_made.size();
    m_made += part.m_made;
    return begin;
}

TextSlice ReadingText::moved(TextSlice slice, std::size_t madeBegin) {
    if (!slice.present() || (slice.offset & TextSlice::kMadeBit) == 0) return slice;
    // The bit comes off before adding and goes back after: made offset 5 with madeBegin 100
    // becomes 105.
    const std::size_t offset = (slice.offset & ~TextSlice::kMadeBit) + madeBegin;
    return TextSlice{static_cast<std::uint32_t>(offset) | TextSlice::kMadeBit, slice.length};
}

}  // namespace lullwick
