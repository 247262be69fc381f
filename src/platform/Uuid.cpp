#include "platform/Uuid.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <random>

#include <sys/random.h>

namespace lullwick {

namespace {

void fillFromKernel(std::uint8_t* data, std::size_t size) {
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t got = getrandom(data + filled, size - filled, 0);
        if (got > 0) {
            filled += static_cast<std::size_t>(got);
        } else if (got < 0 && errno != EINTR) {
            break;
        }
    }
    if (filled == size) {
        return;
    }
    // getrandom is missing only on very old kernels; the library's device is next best.
    std::random_device device;
    for (std::size_t i = filled; i < size; ++i) {
        data[i] = static_cast<std::uint8_t>(device());
    }
}

// A parse makes one record per listed assertion, so ids are drawn from a per-thread
// buffer that one system call refills for 256 of them.
void fillRandom(std::array<std::uint8_t, 16>& bytes) {
    constexpr std::size_t kBufferSize = 4096;
    thread_local std::array<std::uint8_t, kBufferSize> buffer{};
    thread_local std::size_t used = kBufferSize;
    if (used + bytes.size() > kBufferSize) {
        fillFromKernel(buffer.data(), buffer.size());
        used = 0;
    }
    std::copy_n(buffer.begin() + static_cast<std::ptrdiff_t>(used), bytes.size(), bytes.begin());
    // Each byte is handed out once.
    std::fill_n(buffer.begin() + static_cast<std::ptrdiff_t>(used), bytes.size(), std::uint8_t{0});
    used += bytes.size();
}

}  // namespace

Uuid Uuid::random() {
    Uuid uuid;
    fillRandom(uuid.bytes);
    uuid.bytes[6] = static_cast<std::uint8_t>((uuid.bytes[6] & 0x0F) | 0x40);  // version 4
    uuid.bytes[8] = static_cast<std::uint8_t>((uuid.bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return uuid;
}

std::string Uuid::toString() const {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text.push_back('-');
        }
        text.push_back(kHex[bytes[i] >> 4]);
        text.push_back(kHex[bytes[i] & 0x0F]);
    }
    return text;
}

}  // namespace lullwick
