/*
 * Fills in causes the journal's events lack, from small files the kernel exposes under sysRoot and
 * procRoot. The kernel's values belong to the running boot, so only that boot's last wake and last
 * failure are changed, and events of other boots are left as they are.
 */
#include "linux/JournalHistory.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "base/Text.h"
#include "linux/HistoryWords.h"

// What the kernel keeps of the last wake and the last failed sleep (/sys, /proc), lent to
// the journal's latest wake and failure of the boot running now.
namespace lullwick::linuxhistory {

namespace {

namespace w = words;

// Gives the first line, trimmed. A file that is missing or can't be read gives an empty string,
// which the code below takes as nothing to add.
std::string readSmallFile(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return std::string(text::trimWhiteSpace(line));
}

// The name /proc/interrupts gives an IRQ: the last column of its line.
std::string irqName(const std::string& procRoot, std::string_view irq) {
    std::ifstream in(procRoot + "/interrupts");
    std::string line;
    while (std::getline(in, line)) {
        const std::string_view trimmed = text::trimWhiteSpace(line);
        const std::size_t colon = trimmed.find(':');
        // Compared whole, so IRQ 1 does not match the line of IRQ 11.
        if (colon == std::string_view::npos || trimmed.substr(0, colon) != irq) continue;
        const std::vector<std::string_view> columns = text::splitOnSpaces(trimmed.substr(colon + 1));
        return columns.empty() ? std::string() : std::string(columns.back());
    }
    return {};
}

}  // namespace

std::string currentBoot(const JournalHistoryOptions& options) {
    std::string boot = readSmallFile(options.procRoot + "/sys/kernel/random/boot_id");
    // The kernel writes the id with hyphens: 36 characters become 32.
    boot.erase(std::remove(boot.begin(), boot.end(), '-'), boot.end());
    return boot;
}

void addKernelCauses(HistoryReading& reading, const std::string& boot, const JournalHistoryOptions& options) {
    HistoryEvent* lastWake = nullptr;
    HistoryEvent* lastFailure = nullptr;
    // The last match in list order wins, so the events must already run from oldest to newest.
    for (HistoryEvent& e : reading.events) {
        if (e.boot != boot) continue;
        if (e.kind == HistoryEventKind::wokeUp) lastWake = &e;
        if (e.kind == HistoryEventKind::sleepFailed) lastFailure = &e;
    }
    const std::string irq = readSmallFile(options.sysRoot + "/power/pm_wakeup_irq");
    // A wake that already has a detail keeps it.
    if (lastWake != nullptr && lastWake->detail.empty() && !irq.empty()) {
        lastWake->detail = w::wakeIrq(irq, irqName(options.procRoot, irq));
    }
    const std::string device = readSmallFile(options.sysRoot + "/power/suspend_stats/last_failed_dev");
    // A failure's detail is extended, not replaced, unless it already names the device.
    if (lastFailure != nullptr && !device.empty() && !text::contains(lastFailure->detail, device)) {
        lastFailure->detail += (lastFailure->detail.empty() ? "" : "; ") + std::string(w::kFailedDevicePrefix) + device;
    }
}

}  // namespace lullwick::linuxhistory
