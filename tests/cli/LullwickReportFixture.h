#pragma once

// lullwick-report run as a child process, as its tests share it: under a pinned locale and
// zone, on files the test writes, with the worked-example listing's report to compare with.

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../support/TempDir.h"
#include "base/DateFormat.h"
#include "base/ProcessRunner.h"

namespace lullwick {

inline const std::string kReport = LULLWICK_REPORT_PATH;
inline const std::string kEnv = "/usr/bin/env";
inline const std::string kShell = "/bin/sh";
inline const std::filesystem::path kData = LULLWICK_TEST_DATA_DIR;

// Thursday, December 17, 2026, 10:02:46 UTC.
inline const Timestamp kFixedMtime{std::chrono::seconds(1797501766)};

// The report for the worked-example listing, read from a file (so no names are
// looked up), after its "Captured " line.
inline const std::string kWorkedExampleBody =
    "\n"
    "Idle system sleep\n"
    "  • An audio device or routing session is active  (held 00:42:10)\n"
    "    coreaudiod (pid 312)—Keeping the Mac awake while otherwise idle.\n"
    "    Created for pid 1840\n"
    "    Check the “Created for” process. If it’s an audio routing tool you intentionally have running, "
    "this is expected; otherwise quit or pause the responsible app.\n"
    "  • Video Wake Lock  (held 00:42:09)\n"
    "    Player (pid 1840)—Keeping the display from sleeping when otherwise idle.\n"
    "\n"
    "All system sleep\n"
    "  (not blocked)\n"
    "\n"
    "Display sleep\n"
    "  • Video Wake Lock  (held 00:42:09)\n"
    "    Player (pid 1840)—Keeping the display from sleeping when otherwise idle.\n";

class LullwickReport : public ::testing::Test {
protected:
    // The program under a pinned locale and zone: ICU takes both from the environment.
    ProcessResult report(const std::vector<std::string>& arguments) {
        std::vector<std::string> all = {"TZ=UTC", "LC_ALL=en_US.UTF-8", kReport};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return m_runner.run(kEnv, all);
    }

    std::string write(const std::string& name, const std::string& contents) {
        const std::filesystem::path path = m_dir / name;
        std::ofstream(path, std::ios::binary) << contents;
        return path.string();
    }

    std::string copyWithFixedMtime(const std::filesystem::path& source) {
        const std::filesystem::path target = m_dir / source.filename();
        std::filesystem::copy_file(source, target);
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(kFixedMtime.time_since_epoch());
        const struct timespec times[2] = {{static_cast<time_t>(seconds.count()), 0},
                                          {static_cast<time_t>(seconds.count()), 0}};
        EXPECT_EQ(::utimensat(AT_FDCWD, target.c_str(), times, 0), 0);
        return target.string();
    }

    testing::TempDir m_temp;
    std::filesystem::path m_dir{m_temp.path()};
    PosixProcessRunner m_runner;
};

inline std::string capturedLine(Timestamp t) {
    return "Lullwick—Summary\nCaptured " + formatCompleteDateStandardTime(t, {"en_US", "UTC"}) + "\n";
}

using Json = nlohmann::ordered_json;

inline Json parsedJson(const ProcessResult& result) {
    Json document = Json::parse(result.standardOutput, nullptr, false);
    EXPECT_FALSE(document.is_discarded()) << result.standardOutput;
    return document;
}

}  // namespace lullwick
