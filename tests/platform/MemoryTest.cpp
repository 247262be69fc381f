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
TEST(Memory, PrefaultingMapsEveryWholePageOfAMegabyteAndMoreAndLessNothing) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t pages = kPrefaultFrom / page + 8;
    struct Case {
        const char* what;
        std::size_t begin;
        std::size_t bytes;
        std::size_t firstMapped;  // pages firstMapped … lastMapped, none when first > last
        std::size_t lastMapped;
    };
    const Case cases[] = {
        // From the middle of page 2 to the middle of page pages - 4: the pages between are whole.
        {"past the threshold", 2 * page + page / 2, (pages - 6) * page, 3, pages - 5},
        {"just under it", 2 * page, kPrefaultFrom - 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* region = ::mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(region, MAP_FAILED);
        std::vector<unsigned char> resident(pages);
        ASSERT_EQ(::mincore(region, pages * page, resident.data()), 0);
        for (std::size_t p = 0; p < pages; ++p) ASSERT_EQ(resident[p] & 1, 0) << "page " << p << " mapped before";

        prefaultForWriting(static_cast<unsigned char*>(region) + c.begin, c.bytes);
        ASSERT_EQ(::mincore(region, pages * page, resident.data()), 0);
        for (std::size_t p = 0; p < pages; ++p) {
            EXPECT_EQ(resident[p] & 1, p >= c.firstMapped && p <= c.lastMapped ? 1 : 0) << "page " << p;
        }
        ::munmap(region, pages * page);
    }
}
#endif

}  // namespace
}  // namespace lullwick
