#include "base/Uuid.h"

#include <cstddef>
#include <random>

#include <sys/random.h>
#include <unistd.h>

namespace lullwick {

namespace {

// getentropy exists on both Linux (glibc 2.25) and macOS, unlike getrandom; it fills
// up to 256 bytes in one call, which is all a seed needs.
void fillFromKernel(std::uint8_t* data, std::size_t size) {
    if (size <= 256 && ::getentropy(data, size) == 0) {
        return;
    }
    // Only a very old kernel says no; the library's device is next best.
    std::random_device device;
    for (std::size_t i = 0; i < size; ++i) {
        data[i] = static_cast<std::uint8_t>(device());
    }
}

// A parse makes one record per listed assertion, so ids come from a generator per thread,
// seeded once from the kernel. They identify records within one run and are
// no secret, so a statistical generator serves; 122 random bits keep them distinct.
void fillRandom(std::array<std::uint8_t, 16>& bytes) {
    thread_local std::mt19937_64 generator = [] {
        std::array<std::uint32_t, 16> seed{};
        fillFromKernel(reinterpret_cast<std::uint8_t*>(seed.data()), sizeof seed);
        std::seed_seq sequence(seed.begin(), seed.end());
        return std::mt19937_64(sequence);
    }();
    for (std::size_t half = 0; half < 2; ++half) {
        const std::uint64_t word = generator();
        for (std::size_t i = 0; i < 8; ++i) {
            bytes[half * 8 + i] = static_cast<std::uint8_t>(word >> (8 * i));
        }
    }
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
