#include "base/SystemError.h"

#include <array>
#include <cstring>

#if defined(LULLWICK_POSIX_STRERROR_R)
// The Linux build that checks the POSIX form (src/base/CMakeLists.txt): the C++
// compiler asks glibc for the GNU one, and glibc keeps the POSIX one under this name.
extern "C" int __xpg_strerror_r(int error, char* buffer, std::size_t size);
#define LULLWICK_STRERROR_R __xpg_strerror_r
#else
#define LULLWICK_STRERROR_R ::strerror_r
#endif

namespace lullwick::text {

namespace {

// The library picks the form; overloading on its return type takes either.
// POSIX: 0 with the message in `buffer`, or an error (which may still leave one there).
[[maybe_unused]] std::string strerrorMessage(int status, const char* buffer, int error) {
    if (status == 0 || buffer[0] != '\0') return buffer;
    return "Unknown error " + std::to_string(error);
}

// GNU: the message itself, which need not be in `buffer`.
[[maybe_unused]] std::string strerrorMessage(const char* message, const char*, int error) {
    if (message != nullptr) return message;
    return "Unknown error " + std::to_string(error);
}

}  // namespace

std::string systemErrorMessage(int error) {
    std::array<char, 256> buffer{};
    return strerrorMessage(LULLWICK_STRERROR_R(error, buffer.data(), buffer.size()), buffer.data(), error);
}

}  // namespace lullwick::text
