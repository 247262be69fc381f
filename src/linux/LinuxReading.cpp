#include "linux/LinuxReading.h"

namespace lullwick::linuxdesktop {

const SourceStatus* statusOf(const LinuxReading& reading, SourceId id) {
    for (const SourceStatus& status : reading.sources) {
        if (status.id == id) return &status;
    }
    return nullptr;
}

bool wasRead(const LinuxReading& reading, SourceId id) {
    const SourceStatus* status = statusOf(reading, id);
    return status && status->state == SourceStatus::State::read;
}

std::optional<std::string> userName(const LinuxReading& reading, std::uint32_t uid) {
    const auto it = reading.userNames.find(uid);
    if (it == reading.userNames.end()) return std::nullopt;
    return it->second;
}

const RunningProcess* processOf(const LinuxReading& reading, std::uint32_t pid) {
    const auto it = reading.processes.find(pid);
    return it == reading.processes.end() ? nullptr : &it->second;
}

const LockFacts& lockFactsOf(const LinuxReading& reading, std::size_t index) {
    static const LockFacts none;
    return index < reading.lockFacts.size() ? reading.lockFacts[index] : none;
}

std::optional<std::uint32_t> liveHolder(const LinuxReading& reading, std::size_t index) {
    const LockFacts& facts = lockFactsOf(reading, index);
    if (facts.holderGone) {
        if (facts.holders.empty()) return std::nullopt;
        return facts.holders.front();
    }
    const std::uint32_t pid = index < reading.logindInhibitors.size() ? reading.logindInhibitors[index].pid : 0;
    if (pid == 0) return std::nullopt;
    return pid;
}

}  // namespace lullwick::linuxdesktop
