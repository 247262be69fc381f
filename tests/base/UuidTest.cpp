#include "base/Uuid.h"

#include <algorithm>
#include <regex>
#include <set>

#include <gtest/gtest.h>

namespace lullwick {
namespace {

TEST(Uuid, TextFormIsLowerCaseGroupedHex) {
    Uuid uuid;
    for (std::size_t i = 0; i < uuid.bytes.size(); ++i) {
        uuid.bytes[i] = static_cast<std::uint8_t>(i * 0x11);
    }
    EXPECT_EQ(uuid.toString(), "00112233-4455-6677-8899-aabbccddeeff");
    EXPECT_EQ(Uuid{}.toString(), "00000000-0000-0000-0000-000000000000");
}

TEST(Uuid, RandomOnesAreVersionFourAndDistinct) {
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<Uuid> seen;
    std::array<std::uint8_t, 16> everOne{};
    std::array<std::uint8_t, 16> everZero{};
    constexpr int kCount = 2000;
    for (int i = 0; i < kCount; ++i) {
        const Uuid uuid = Uuid::random();
        EXPECT_EQ(uuid.bytes[6] >> 4, 4);
        EXPECT_EQ(uuid.bytes[8] & 0xC0, 0x80);
        EXPECT_TRUE(std::regex_match(uuid.toString(), form)) << uuid.toString();
        seen.insert(uuid);
        for (std::size_t b = 0; b < 16; ++b) {
            everOne[b] |= uuid.bytes[b];
            everZero[b] |= static_cast<std::uint8_t>(~uuid.bytes[b]);
        }
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kCount));
    // Every bit that is not fixed by the version and variant takes both values.
    for (std::size_t b = 0; b < 16; ++b) {
        const std::uint8_t free = b == 6 ? 0x0F : b == 8 ? 0x3F : 0xFF;
        SCOPED_TRACE(b);
        EXPECT_EQ(everOne[b] & free, free);
        EXPECT_EQ(everZero[b] & free, free);
    }
}

}  // namespace
}  // namespace lullwick
