#include "platform/Memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace lullwick {
namespace {

unsigned char patternAt(std::size_t i) { return static_cast<unsigned char>(i * 131 + 7); }

TEST(Memory, PrefaultingKeepsWhatTheMemoryHoldsWhateverTheRange) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    struct Case {
        std::size_t offset;
        std::size_t bytes;
    };
    // Empty, inside one page, across pages from an odd start, and a megabyte.
    const Case cases[] = {{0, 0}, {1, 10}, {3, 3 * page + 5}, {page - 1, 2}, {0, std::size_t{1} << 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "offset " << c.offset << ", " << c.bytes << " bytes");
        std::vector<unsigned char> buffer(c.offset + c.bytes + page);
        for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = patternAt(i);
        prefaultForWriting(buffer.data() + c.offset, c.bytes);
        std::size_t changed = 0;
        for (std::size_t i = 0; i < buffer.size(); ++i) changed += buffer[i] != patternAt(i);
        EXPECT_EQ(changed, 0u);
    }
}

#ifdef __linux__
TEST(Memory, PrefaultingMapsEveryWholePageOfTheRange) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    constexpr std::size_t kPages = 64;
    void* region = ::mmap(nullptr, kPages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(region, MAP_FAILED);
    auto* bytes = static_cast<unsigned char*>(region);
    std::vector<unsigned char> resident(kPages);
    ASSERT_EQ(::mincore(region, kPages * page, resident.data()), 0);
    for (std::size_t p = 0; p < kPages; ++p) ASSERT_EQ(resident[p] & 1, 0) << "page " << p << " mapped before";

    // From the middle of page 2 to the middle of page 60: pages 3 to 59 are whole.
    prefaultForWriting(bytes + 2 * page + page / 2, 58 * page);
    ASSERT_EQ(::mincore(region, kPages * page, resident.data()), 0);
    for (std::size_t p = 0; p < kPages; ++p) {
        EXPECT_EQ(resident[p] & 1, p >= 3 && p <= 59 ? 1 : 0) << "page " << p;
    }
    ::munmap(region, kPages * page);
}
#endif

}  // namespace
}  // namespace lullwick
