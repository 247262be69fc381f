#pragma once

#include <cstddef>

namespace lullwick {

// Asks the system to map the whole pages inside [begin, begin + bytes) now, in one call,
// instead of one fault per page when each is first written: for a buffer of megabytes
// about to be filled, that is a few thousand traps fewer. What the memory holds is kept.
// Below kPrefaultFrom bytes nothing happens: there the call costs more than the faults
// it spares, as such memory is often mapped already. Nor where the system offers no
// such call, or refuses it.
constexpr std::size_t kPrefaultFrom = std::size_t{1} << 20;
void prefaultForWriting(void* begin, std::size_t bytes);

}  // namespace lullwick
