#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Words.h"

// How the Details tab draws the lines of pmset's listings: section headers bold,
// continuation lines secondary, entries coloured by their assertion type.
namespace lullwick::macdetails {

// The colour of the first well-known assertion type the line names; orange ones first.
std::optional<std::string> colorForKnownType(std::string_view line);
LineRuns renderedLine(std::string_view line);
std::vector<LineRuns> coloredText(std::string_view raw);

}  // namespace lullwick::macdetails
