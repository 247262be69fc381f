#pragma once

#include <vector>

#include "model/SavedReading.h"

// The saved readings of a Linux desktop: what `systemd-inhibit --list` and
// `gnome-session-inhibit -l` print (systemd 252–257; with or without the legend), and
// Lullwick's Details JSON of a Linux reading. Each holds what one source said, so the
// sources it can't hold are named as not seen.
namespace lullwick::linuxdesktop {

std::vector<savedreading::SavedReader> savedReaders();

}  // namespace lullwick::linuxdesktop
