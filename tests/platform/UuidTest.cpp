#include "platform/Uuid.h"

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

TEST(Uuid, UniqueOnesAreDistinctAlsoWhenDrawnInRuns) {
    std::set<Uuid> seen;
    for (int i = 0; i < 100; ++i) seen.insert(Uuid::unique());
    const Uuid first = Uuid::uniqueRun(1000);
    for (std::uint64_t k = 0; k < 1000; ++k) seen.insert(first.advancedBy(k));
    for (int i = 0; i < 100; ++i) seen.insert(Uuid::unique());
    EXPECT_EQ(seen.size(), 1200u);
}

TEST(Uuid, AdvancingCountsInTheLastSixBytesAndWrapsWithinThem) {
    struct Case {
        std::array<std::uint8_t, 6> counter;
        std::uint64_t steps;
        std::array<std::uint8_t, 6> expected;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0xFF}, 1, {0, 0, 0, 0, 1, 0}},
        {{0, 0, 0, 0, 0, 0x01}, 0x0102, {0, 0, 0, 0, 0x01, 0x03}},
        {{0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 1, {0x13, 0, 0, 0, 0, 0}},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 2, {0, 0, 0, 0, 0, 1}},
        {{1, 2, 3, 4, 5, 6}, 0, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        Uuid start;
        for (std::size_t i = 0; i < 10; ++i) start.bytes[i] = static_cast<std::uint8_t>(0xA0 + i);
        std::copy(c.counter.begin(), c.counter.end(), start.bytes.begin() + 10);
        Uuid expected = start;
        std::copy(c.expected.begin(), c.expected.end(), expected.bytes.begin() + 10);
        EXPECT_EQ(start.advancedBy(c.steps), expected) << start.toString() << " + " << c.steps;
    }
}

}  // namespace
}  // namespace lullwick
