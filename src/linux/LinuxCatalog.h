#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/ProcessInfo.h"

// Plain explanations of the holders a Linux desktop commonly lists: logind's inhibitor
// locks, GNOME's session inhibitors and KDE's PowerDevil inhibitions. The table is fixed
// at build time and built once on first use.
//
// Matching rules. Every comparison is on lower-cased text (Unicode lower-case mapping, no
// locale): the same holder spells itself "VLC", "vlc" or "org.videolan.VLC" depending on
// the path its request took. An entry states some of these tests:
//
// - holder tests, any one of which is enough:
//   - app id: the key's app id equals one of the entry's ids, or the app id's last path
//     component does ("/usr/lib/chromium/chromium" → "chromium"; an id without "/" is its
//     own last component). Chromium and Electron programs give their executable path;
//   - any path: the app id is an absolute path ("/…"), for Chromium's own reasons given by
//     an Electron program the table does not name;
//   - who: logind's who equals one of the entry's names, or begins with one of its prefixes;
//   - comm: the pid's /proc comm equals one of the entry's names exactly. The kernel cuts a
//     comm to 15 bytes, so "unattended-upgrade-shutdown" is "unattended-upgr";
// - reason tests, any one of which is enough: the reason (logind why, GNOME or KDE
//   reason) equals one of the entry's reasons, or begins with one of its prefixes;
// - what: logind's what (a colon list) holds every item the entry names;
// - source: the key comes from the one source the entry names.
//
// An entry matches when each kind of test it states passes: an entry with holder and
// reason tests (Chromium + "Playing video") needs both, so a reason alone never finds it.
// Empty key fields match nothing. info() returns the first matching entry in table order,
// so the specific entries come before the general ones.
namespace lullwick::linuxdesktop {

enum class HolderSource { logind, gnomeSession, kdePowerDevil };

// What a row offers for matching; empty views where the source has nothing.
struct HolderKey {
    HolderSource source = HolderSource::logind;
    std::string_view appId;   // GNOME app id or KDE app name
    std::string_view who;     // logind who
    std::string_view comm;    // /proc/PID/comm of a logind row's pid
    std::string_view reason;  // logind why, GNOME/KDE reason
    std::string_view what;    // logind what (colon list)
};

namespace LinuxCatalog {

struct Entry {
    std::string key;  // unique, lower case; names the entry, not what it matches
    ProcessInfo info;
    // The desktop's own power manager holding the keys or the lid to act on them itself:
    // an expected helper, not a blocker.
    bool desktopKeyHandler = false;
};

// The table in its fixed order, built once on first use.
const std::vector<Entry>& entries();

// The first entry in table order whose tests all pass for `key`; null when none does.
const Entry* find(const HolderKey& key);
std::optional<ProcessInfo> info(const HolderKey& key);

}  // namespace LinuxCatalog
}  // namespace lullwick::linuxdesktop
