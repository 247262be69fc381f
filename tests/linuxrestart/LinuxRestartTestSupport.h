#pragma once

// Throw-away folders and journal lines for the Linux restart tests.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

namespace lullwick::testing {

// A folder of its own for one test, removed with everything in it afterwards.
class TempDir {
public:
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                              "/lullwick-linuxrestart-test-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (::mkdtemp(buffer.data()) != nullptr) m_path = buffer.data();
    }
    ~TempDir() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

    // Writes a file at a path inside, making its folders.
    std::string write(const std::string& name, const std::string& bytes) const {
        const std::string full = *this / name;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::ofstream(full, std::ios::binary) << bytes;
        return full;
    }

private:
    std::string m_path;
};

// One journal entry as `journalctl -o json` prints it, at `seconds` after a fixed start.
inline std::string journalLine(double seconds, std::vector<std::pair<std::string, std::string>> fields) {
    nlohmann::ordered_json entry;
    const std::int64_t us = std::llround(seconds * 1e6) + 1'700'000'000'000'000LL;
    entry["__REALTIME_TIMESTAMP"] = std::to_string(us);
    for (auto& [key, value] : fields) entry[key] = value;
    return entry.dump();
}

// Message ids of systemd's job messages and logind's shutdown message.
inline constexpr const char* kStoppingId = "de5b426a63be47a7b6ac3eaac82e2f6f";
inline constexpr const char* kStoppedId = "9d1aaa27d60140bd96365438aad20286";
inline constexpr const char* kShutdownId = "98268866d1d54a499c4e98921d93bc40";

// The lines PID 1 of systemd 252 writes for a unit's stop job.
inline std::string stoppingLine(double at, const std::string& unit, const std::string& description) {
    return journalLine(at, {{"MESSAGE", "Stopping " + unit + " - " + description + "..."},
                            {"MESSAGE_ID", kStoppingId}, {"UNIT", unit}, {"_PID", "1"},
                            {"SYSLOG_IDENTIFIER", "systemd"}, {"JOB_TYPE", "stop"}});
}
inline std::string stoppedLine(double at, const std::string& unit, const std::string& description) {
    return journalLine(at, {{"MESSAGE", "Stopped " + unit + " - " + description + "."},
                            {"MESSAGE_ID", kStoppedId}, {"UNIT", unit}, {"_PID", "1"},
                            {"SYSLOG_IDENTIFIER", "systemd"}, {"JOB_TYPE", "stop"}, {"JOB_RESULT", "done"}});
}
inline std::string rebootingLine(double at) {
    return journalLine(at, {{"MESSAGE", "System is rebooting."}, {"MESSAGE_ID", kShutdownId},
                            {"_SYSTEMD_UNIT", "systemd-logind.service"}, {"SYSLOG_IDENTIFIER", "systemd-logind"}});
}

inline std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace lullwick::testing
