#pragma once

#include <string_view>

#include "model/Words.h"

namespace lullwick::linuxdesktop {

// A line of a Linux listing as the Details tab draws it: column headings bold, block
// locks and the desktop's sleep-holding inhibitors orange, delay locks blue, the rest
// plain.
LineRuns renderedLinuxLine(std::string_view line);

}  // namespace lullwick::linuxdesktop
