#pragma once

#include <chrono>
#include <memory>

#include "model/ChangeWatch.h"

namespace lullwick::linuxbus {

struct WatchOptions {
    // logind sends no signal when a lock is taken or let go: its list is asked for this
    // often and compared with the last answer (one small bus call; see the note in
    // LinuxChangeWatch.cpp for why not a file watch).
    std::chrono::milliseconds logindPoll{1000};
    // After a first sign, further signs within this are the same burst.
    std::chrono::milliseconds settle{60};
    // A bus that cannot be reached is tried again after this, doubling up to `retryMost`.
    std::chrono::milliseconds retryFirst{1000};
    std::chrono::milliseconds retryMost{30000};
    std::chrono::milliseconds callTimeout{1000};
};

// GNOME's InhibitorAdded and InhibitorRemoved and KDE's InhibitionsChanged on the session
// bus, each service coming or going, and a poll of logind's ListInhibitors on the
// system bus.
std::unique_ptr<ChangeWatch> makeLinuxChangeWatch(WatchOptions options = {});

}  // namespace lullwick::linuxbus
