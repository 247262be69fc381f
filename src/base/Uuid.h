#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace lullwick {

// A UUID; records take a random one (version 4).
struct Uuid {
    std::array<std::uint8_t, 16> bytes{};

    static Uuid random();
    // Lower-case 8-4-4-4-12 hexadecimal form.
    std::string toString() const;

    bool operator==(const Uuid&) const = default;
    // By bytes. Written out: a defaulted <=> needs std::array's, which Xcode's libc++ lacks.
    bool operator<(const Uuid& other) const { return bytes < other.bytes; }
};

}  // namespace lullwick
