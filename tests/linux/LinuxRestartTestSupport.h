/*
 * Builds journal text, and a real journal file of two boots, for the restart tests. Two forms come
 * out: JSON lines, where the stop and reboot helpers pick the fields and one shared formatter
 * prints them, and export text, which systemd-journal-remote turns into a binary journal. Both
 * count from the same fixed start, so an offset in seconds means the same moment in either. Making
 * the file runs an outside program at a fixed path, so a test has to check that it is installed
 * first.
 */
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

#include <map>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "../support/TempDir.h"
#include "base/ProcessRunner.h"

namespace lullwick::testing {

// One journal entry as `journalctl -o json` prints it, at `seconds` after a fixed start.
inline std::string journalLine(double seconds, std::vector<std::pair<std::string, std::string>> fields) {
    // The ordered variant keeps keys as they were added, so the timestamp stays in front; the
    // plain json type would sort them.
    nlohmann::ordered_json entry;
    // Rounded rather than cut off, since seconds * 1e6 can land just under a whole number. An
    // offset of 1.5 gives 1700000001500000.
    const std::int64_t us = std::llround(seconds * 1e6) + 1'700'000'000'000'000LL;
    entry["__REALTIME_TIMESTAMP"] = std::to_string(us);
    // A key given twice keeps its first place and its last value.
    for (auto& [key, value] : fields) entry[key] = value;
    return entry.dump();
}

// Message ids of systemd's job messages and logind's shutdown message.
inline constexpr const char* kStoppingId = "de5b426a63be47a7b6ac3eaac82e2f6f";
inline constexpr const char* kStoppedId = "9d1aaa27d60140bd96365438aad20286";
inline constexpr const char* kShutdownId = "98268866d1d54a499c4e98921d93bc40";

// The lines PID 1 of systemd 252 writes for a unit's stop job.
inline std::string stoppingLine(double at, const std::string& unit, const std::string& description) {
    // For cups.service the text reads "Stopping cups.service - CUPS Scheduler...", with three dots
    // here and a single one in the stopped line.
    return journalLine(at, {{"MESSAGE", "Stopping " + unit + " - " + description + "..."},
                            {"MESSAGE_ID", kStoppingId}, {"UNIT", unit}, {"_PID", "1"},
                            {"SYSLOG_IDENTIFIER", "systemd"}, {"JOB_TYPE", "stop"}});
}
// Closes the job that stoppingLine opened, so both need the same unit; the gap between their two
// times is how long the stop took.
inline std::string stoppedLine(double at, const std::string& unit, const std::string& description) {
    return journalLine(at, {{"MESSAGE", "Stopped " + unit + " - " + description + "."},
                            {"MESSAGE_ID", kStoppedId}, {"UNIT", unit}, {"_PID", "1"},
                            {"SYSLOG_IDENTIFIER", "systemd"}, {"JOB_TYPE", "stop"}, {"JOB_RESULT", "done"}});
}
// Sent by logind and not by PID 1, so it has no UNIT or job fields, and _SYSTEMD_UNIT names the
// sender.
inline std::string rebootingLine(double at) {
    return journalLine(at, {{"MESSAGE", "System is rebooting."}, {"MESSAGE_ID", kShutdownId},
                            {"_SYSTEMD_UNIT", "systemd-logind.service"}, {"SYSLOG_IDENTIFIER", "systemd-logind"}});
}

inline std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    // The last line ends in a newline too, and an empty list gives empty text.
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

inline constexpr const char* kJournalRemote = "/lib/systemd/systemd-journal-remote";

// Export-format text for systemd-journal-remote: "KEY=value" lines, a blank line after
// each entry.
struct ExportEntry {
    const char* boot;
    // Whole seconds from the fixed start, unlike the fractions journalLine takes.
    std::int64_t seconds;
    std::map<std::string, std::string> fields;
};

// Each value is written as it is on one line, so it must hold no newline; the export format has a
// separate length-prefixed form for those. Fields come out sorted by key, as the map holds them.
inline std::string exportText(const std::vector<ExportEntry>& entries) {
    std::string text;
    std::int64_t seq = 0;
    for (const ExportEntry& entry : entries) {
        const std::int64_t us = 1'700'000'000'000'000LL + entry.seconds * 1'000'000LL;
        // Counted up before use, so the first entry is i=1, and the count runs on across boots so
        // that no two cursors match.
        text += "__CURSOR=s=0123456789abcdef0123456789abcdef;i=" + std::to_string(++seq) + "\n";
        text += "__REALTIME_TIMESTAMP=" + std::to_string(us) + "\n";
        // One second ahead of the offset, so an entry at 0 has 1000000 and not zero. The clock
        // does not start again with a new boot: the entry at 1000 has 1001000000.
        text += "__MONOTONIC_TIMESTAMP=" + std::to_string(entry.seconds * 1'000'000LL + 1'000'000) + "\n";
        // The std::string is needed because two plain character pointers cannot be added.
        text += std::string("_BOOT_ID=") + entry.boot + "\n";
        text += "_MACHINE_ID=33333333333333333333333333333333\n_HOSTNAME=host\n";
        for (const auto& [key, value] : entry.fields) text += key + "=" + value + "\n";
        text += "\n";
    }
    return text;
}

// A real journal file of two boots, the older one ending in a slow shutdown.
inline std::string makeJournal(const TempDir& temp, const std::string& name) {
    const char* previous = "11111111111111111111111111111111";
    const char* current = "22222222222222222222222222222222";
    const std::map<std::string, std::string> pid1{{"_PID", "1"}, {"SYSLOG_IDENTIFIER", "systemd"}};
    // Takes its map by value to add to it. Since insert leaves existing keys alone, an entry could
    // still set its own _PID.
    const auto manager = [&pid1](std::map<std::string, std::string> more) {
        more.insert(pid1.begin(), pid1.end());
        return more;
    };
    // Two stops begin at 102. The one for cups.service is done at 103, while
    // unattended-upgrades.service is killed at 192 and stopped at 193, so it took 91 seconds. The
    // single entry under the second boot ID is what makes the first boot the previous one. Message
    // ids must match the constants above.
    const std::string exported = exportText({
        {previous, 0, {{"MESSAGE", "Started cups.service - CUPS Scheduler."}, {"_PID", "1"}}},
        {previous, 100,
         {{"MESSAGE", "Delay lock is active (UID 0/root, PID 812/unattended-upgr) but inhibitor timeout is reached."},
          {"SYSLOG_IDENTIFIER", "systemd-logind"}, {"_SYSTEMD_UNIT", "systemd-logind.service"}}},
        {previous, 101,
         {{"MESSAGE", "System is rebooting."}, {"MESSAGE_ID", "98268866d1d54a499c4e98921d93bc40"},
          {"SYSLOG_IDENTIFIER", "systemd-logind"}}},
        {previous, 102,
         manager({{"MESSAGE", "Stopping unattended-upgrades.service - Unattended Upgrades Shutdown..."},
                  {"MESSAGE_ID", "de5b426a63be47a7b6ac3eaac82e2f6f"}, {"UNIT", "unattended-upgrades.service"}})},
        {previous, 102,
         manager({{"MESSAGE", "Stopping cups.service - CUPS Scheduler..."},
                  {"MESSAGE_ID", "de5b426a63be47a7b6ac3eaac82e2f6f"}, {"UNIT", "cups.service"}})},
        {previous, 103,
         manager({{"MESSAGE", "Stopped cups.service - CUPS Scheduler."},
                  {"MESSAGE_ID", "9d1aaa27d60140bd96365438aad20286"}, {"UNIT", "cups.service"}})},
        {previous, 192,
         manager({{"MESSAGE", "unattended-upgrades.service: State 'stop-sigterm' timed out. Killing."},
                  {"UNIT", "unattended-upgrades.service"}})},
        {previous, 192,
         manager({{"MESSAGE", "unattended-upgrades.service: Failed with result 'timeout'."},
                  {"UNIT", "unattended-upgrades.service"}, {"UNIT_RESULT", "timeout"}})},
        {previous, 193,
         manager({{"MESSAGE", "Stopped unattended-upgrades.service - Unattended Upgrades Shutdown."},
                  {"MESSAGE_ID", "9d1aaa27d60140bd96365438aad20286"}, {"UNIT", "unattended-upgrades.service"}})},
        {current, 1000, {{"MESSAGE", "Linux version 6.1.0"}, {"_TRANSPORT", "kernel"}}},
    });
    const std::string exportPath = temp.write(name + ".export", exported);
    const std::string journalPath = temp / (name + ".journal");
    // The converter reads its standard input; the runner passes ours on, so a file
    // argument stands in for it.
    PosixProcessRunner runner;
    const ProcessResult made =
        runner.run(kJournalRemote, {"--output=" + journalPath, "--split-mode=none", exportPath});
    // EXPECT and not ASSERT, as ASSERT returns without a value and this function has to return a
    // string. The path therefore comes back even when the conversion failed.
    EXPECT_TRUE(made.launched());
    EXPECT_EQ(made.exitStatus, 0) << made.standardError;
    return journalPath;
}

}  // namespace lullwick::testing
