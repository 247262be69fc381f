#pragma once

// The most memory this process has had resident, from getrusage: the one measure Linux
// and macOS both give without /proc. Their units differ (LULLWICK_MAXRSS_UNIT, bytes).

#include <sys/resource.h>

inline long peakResidentKiB() {
    rusage usage{};
    if (::getrusage(RUSAGE_SELF, &usage) != 0) return -1;
    return static_cast<long>(usage.ru_maxrss * LULLWICK_MAXRSS_UNIT / 1024);
}
