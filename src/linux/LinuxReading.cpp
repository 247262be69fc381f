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

}  // namespace lullwick::linuxdesktop
