#pragma once

#include <vector>

#include "model/SavedReading.h"

// The saved readings of a Linux desktop: what `systemd-inhibit --list` and
// `gnome-session-inhibit -l` print (systemd 252–257; with or without the legend), each of
// which holds what one source said, so the sources it can't hold are named as not seen;
// Lullwick's Details JSON of a Linux reading, which opens as the same reading; and its
// Summary JSON, which opens as the same Summary, its Details named as not in the file.
namespace lullwick::linuxdesktop {

std::vector<savedreading::SavedReader> savedReaders();

}  // namespace lullwick::linuxdesktop
