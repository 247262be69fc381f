#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/Assertion.h"
#include "linux/LinuxReading.h"

// The Details blocks of a Linux reading: each source's list as its own tool would print
// it, the sources read and how, and logind's settings; and the words for a reading that
// did not come.
namespace lullwick::linuxdesktop {

// The reading's blocks, its sources and what it could not see, set on its snapshot, and
// the blocks kept as its raw output.
void addDetails(AssertionsSnapshot& snapshot, const LinuxReading& reading);
// The snapshot's Details blocks as its raw text, one block after another, for what reads
// a reading whole.
void keepSectionsAsRawOutput(AssertionsSnapshot& snapshot);

// The one-sentence error the window and the report show instead of a reading, when the
// system's power service could not be read at all; absent when the reading stands.
std::optional<std::string> readingError(const LinuxReading& reading);
// What the Details tab shows of a reading that did not come: each source tried and how
// it answered.
std::vector<RawSection> failureDetails(const LinuxReading& reading);

// The Details text of each source, as systemd-inhibit --list and busctl would show it.
std::string logindTable(const LinuxReading& reading);
std::vector<std::string> sourceLines(const LinuxReading& reading);
// "logind", "GNOME session", "KDE power management".
std::string sourceName(SourceId id);

}  // namespace lullwick::linuxdesktop
