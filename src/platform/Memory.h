#pragma once

#include <cstddef>

namespace lullwick {

// Asks the system to map the whole pages inside [begin, begin + bytes) now, in one call,
// instead of one fault per page when each is first written: for a buffer of megabytes
// about to be filled, that is a few thousand traps fewer. What the memory holds is kept.
// Where the system offers no such call, or refuses it, nothing happens.
void prefaultForWriting(void* begin, std::size_t bytes);

}  // namespace lullwick
