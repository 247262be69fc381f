#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lullwick {

// Where one of a record's texts lies in its reading's text: an offset and a length, half
// the size of a view. The offset's top bit says which of the two texts it is in.
struct TextSlice {
    std::uint32_t offset = 0;
    std::uint32_t length = kAbsent;

    static constexpr std::uint32_t kAbsent = 0xFFFFFFFFu;
    static constexpr std::uint32_t kMadeBit = 0x80000000u;

    bool present() const { return length != kAbsent; }
};

// The text the records of one reading are cut from: the listing as it was read, which
// never changes, and the few texts made while reading it (continuation lines joined, a
// record's fields set one by one), which only grow. Records keep slices of it, not copies.
class ReadingText {
public:
    ReadingText() = default;
    explicit ReadingText(std::string listing) : m_listing(std::move(listing)) {}

    std::string_view listing() const { return m_listing; }
    std::string_view view(TextSlice slice) const;

    // The slice of `piece`, which must lie inside listing(); nothing when the listing is
    // too big for a slice to reach it.
    // Inline: the parser calls it for every field of every record.
    std::optional<TextSlice> sliceOfListing(std::string_view piece) const {
        const char* begin = m_listing.data();
        // Pointer order through std::less: the piece may come from anywhere.
        if (std::less<const char*>{}(piece.data(), begin) ||
            std::less<const char*>{}(begin + m_listing.size(), piece.data() + piece.size())) {
            return std::nullopt;
        }
        const std::size_t offset = static_cast<std::size_t>(piece.data() - begin);
        if (offset > kMaxOffset || piece.size() > kMaxOffset) return std::nullopt;
        return TextSlice{static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(piece.size())};
    }
    // Copies `piece` into the made text; nothing when that text would grow too big.
    std::optional<TextSlice> add(std::string_view piece);
    // Appends to the made text piece by piece: begin, append…, then finish for the slice.
    std::size_t beginMade() const { return m_made.size(); }
    void appendMade(std::string_view piece) { m_made += piece; }
    std::optional<TextSlice> finishMade(std::size_t begin);
    void reserveMade(std::size_t bytes) { m_made.reserve(bytes); }
    // Appends the made text of `part` (a text whose listing is this one's) to this one's
    // and says where it begins: a slice of it reads here as moved(slice, that begin).
    std::size_t appendMadeOf(const ReadingText& part);
    // A slice of a part's text as it reads after appendMadeOf; listing slices stay.
    static TextSlice moved(TextSlice slice, std::size_t madeBegin);

    // The furthest a slice reaches, in either text (the top bit tells them apart).
    static constexpr std::size_t kMaxOffset = 0x7FFFFFFFu;

private:
    std::string m_listing;
    std::string m_made;
};

}  // namespace lullwick
