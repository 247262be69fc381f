#pragma once

// The readers of the three services, one file each: logind on the system bus, GNOME's
// session manager and KDE's PowerDevil on the session bus. Each fills its part of the
// reading and says in `source` how the source answered.

#include "linux/LinuxReading.h"
#include "linux/SdBus.h"

namespace lullwick::linuxbus {

void readLogind(SourceRead& source, linuxdesktop::LinuxReading& reading);
void readGnome(SourceRead& source, linuxdesktop::LinuxReading& reading);
void readKde(SourceRead& source, linuxdesktop::LinuxReading& reading);

}  // namespace lullwick::linuxbus
