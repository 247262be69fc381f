#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace lullwick {

// A UUID: a random one (version 4), or one distinct from every other of this process.
struct Uuid {
    std::array<std::uint8_t, 16> bytes{};

    static Uuid random();
    // Cheap and distinct from every other id of this process: a random value drawn once,
    // counted up in its last six bytes. What records take, thousands at a time.
    static Uuid unique();
    // The first of `count` such ids in a row, handed out at once: the rest are
    // first.advancedBy(1) … first.advancedBy(count - 1), for records made side by side.
    static Uuid uniqueRun(std::uint64_t count);
    Uuid advancedBy(std::uint64_t steps) const;
    // Lower-case 8-4-4-4-12 hexadecimal form.
    std::string toString() const;

    bool operator==(const Uuid&) const = default;
    auto operator<=>(const Uuid&) const = default;
};

}  // namespace lullwick
