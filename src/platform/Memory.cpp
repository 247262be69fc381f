#include "platform/Memory.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace lullwick {

void prefaultForWriting(void* begin, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    // Whole pages only: the partial pages at either end may hold someone else's memory,
    // and are mapped already or cost one fault each.
    static const auto kPage = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(begin);
    const std::uintptr_t first = (start + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t end = (start + bytes) & ~(kPage - 1);
    if (bytes < kPrefaultFrom || end <= first) return;
    // A kernel before 5.14 refuses it (EINVAL); the pages then come one fault at a time.
    (void)::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)begin;
    (void)bytes;
#endif
}

}  // namespace lullwick
