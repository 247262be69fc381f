#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Sentences kept whole, with named places for what changes: "Held by another user
// ({user}): suspending will ask for a password." A sentence is written once, in its own
// order, so that a translation could hold it as one text and move its places.
namespace lullwick::text {

// What one place of a sentence holds: "{user}" is `name` "user".
struct Fill {
    std::string_view name;
    std::string_view value;
};

// `sentence` with each "{name}" given in `fills` replaced by its value, in one pass: a
// value is never read for places itself, and braces around any other name stay as
// they are written.
std::string filled(std::string_view sentence, std::initializer_list<Fill> fills);
void appendFilled(std::string& out, std::string_view sentence, std::initializer_list<Fill> fills);

// The names of a sentence's places, in order and as often as they occur.
std::vector<std::string_view> placeNames(std::string_view sentence);

}  // namespace lullwick::text
