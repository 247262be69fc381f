#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "linux/RecordBook.h"

// What the kernel says about suspending, read before sleep and after waking: its suspend
// counters (/sys/power/suspend_stats), each wakeup source's count (/sys/class/wakeup),
// the interrupt that woke it (/sys/power/pm_wakeup_irq, named from /proc/interrupts),
// and the clocks that do and do not count suspended time. Files that are missing (an
// older kernel, a container) are left out, never guessed.
namespace lullwick::linuxrecord {

struct KernelFiles {
    std::filesystem::path sysRoot{"/sys"};
    std::filesystem::path procRoot{"/proc"};
};

struct WakeupSource {
    std::string name;
    std::uint64_t wakeups = 0;  // wakeup_count: how often it woke the system

    bool operator==(const WakeupSource&) const = default;
};

struct SleepState {
    std::vector<std::pair<std::string, std::string>> suspendStats;  // file name, value; by name
    std::map<std::string, WakeupSource> wakeupSources;              // by folder ("wakeup12")
    std::optional<std::string> wakeupIrq;
    std::optional<std::string> wakeupIrqName;
    std::chrono::microseconds boottime{0};   // goes on while suspended
    std::chrono::microseconds monotonic{0};  // stops while suspended

    std::optional<std::string> stat(const std::string& name) const;
};

SleepState readSleepState(const KernelFiles& files);

// The entry written just before sleep (the book adds the snapshot's id).
Entry sleepEntry(const SleepState& before);
// The entry written after waking: how long it slept, whether the kernel counted the
// suspend as done, and what likely woke it.
Entry wakeEntry(const SleepState& before, const SleepState& after);

// The name /proc/interrupts gives an interrupt ("IO-APIC 9-fasteoi acpi"), from its text.
std::optional<std::string> interruptName(const std::string& interrupts, const std::string& irq);

}  // namespace lullwick::linuxrecord
