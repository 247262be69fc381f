// lullwick-report's failures: files it cannot read or that hold no reading, usage errors
// and help, and a live reading with no system bus.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LullwickReportFixture.h"
#include "base/Text.h"

namespace lullwick {
namespace {

namespace fs = std::filesystem;

TEST_F(LullwickReport, UnreadableFileNamesTheFileAndFails) {
    const std::string missing = (m_dir / "missing.txt").string();
    struct Case {
        std::vector<std::string> arguments;
        std::string expectedError;
    };
    const std::vector<Case> cases = {
        {{"summary", "--input", missing}, "lullwick-report: cannot read " + missing + ": No such file or directory\n"},
        {{"details", "--input", missing, "--settings", "-"},
         "lullwick-report: cannot read " + missing + ": No such file or directory\n"},
        {{"details", "--input", (kData / "worked-example.txt").string(), "--settings", m_dir.string()},
         "lullwick-report: cannot read " + m_dir.string() + ": Is a directory\n"},
        // An endless device is read only up to the limit, as an input or as the settings.
        {{"summary", "--input", "/dev/zero"}, "lullwick-report: cannot read /dev/zero: File too large (more than 64 MiB)\n"},
        {{"details", "--input", (kData / "worked-example.txt").string(), "--settings", "/dev/zero"},
         "lullwick-report: cannot read /dev/zero: File too large (more than 64 MiB)\n"},
        // A name is the user's, but it reaches the terminal as text only.
        {{"summary", "--input", (m_dir / "a\x1b[2Jb\nc.txt").string()},
         "lullwick-report: cannot read " + m_dir.string() + "/a [2Jb c.txt: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const auto result = report(c.arguments);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.standardOutput, "");
        EXPECT_EQ(result.standardError, c.expectedError);
    }
}

// Standard input has no size to refuse beforehand: what is read counts, and past the limit
// the window has too, the read stops with an error instead of growing without end.
TEST_F(LullwickReport, AnEndlessStandardInputStopsAtTheLimit) {
    const std::string command = "head -c 67108865 /dev/zero | " + kEnv + " TZ=UTC LC_ALL=en_US.UTF-8 " + kReport +
                                " summary --input -";
    const auto result = m_runner.run(kShell, {"-c", command});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(result.standardError, "lullwick-report: cannot read standard input: File too large (more than 64 MiB)\n");
}

// A file that is no saved reading is a failure, never a report of nothing blocked.
TEST_F(LullwickReport, AFileThatIsNoReadingFailsWithWhatItIs) {
    const std::string hostname = write("hostname", "alices-laptop\n");
    const std::string empty = write("empty.txt", "");
    for (const char* command : {"summary", "details"}) {
        for (const char* format : {"text", "json"}) {
            SCOPED_TRACE(std::string(command) + " " + format);
            const auto result = report({command, "--input", hostname, "--format", format});
            EXPECT_EQ(result.exitStatus, 1);
            EXPECT_EQ(result.standardOutput, "");
            EXPECT_EQ(result.standardError,
                      "lullwick-report: " + hostname +
                          ": This file isn’t a saved reading Lullwick knows (a pmset listing, a systemd-inhibit or "
                          "gnome-session-inhibit listing, or Lullwick’s JSON).\n");
        }
    }
    const auto result = report({"summary", "--input", empty});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError, "lullwick-report: " + empty + ": This file is empty: there is no reading in it.\n");
}

TEST_F(LullwickReport, UsageErrorsExitTwoWithUsageOnStandardError) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"bogus"},
        {"summary", "--bogus"},
        {"summary", "--input"},
        {"summary", "--settings", "x"},
        {"summary", "--decode"},
        {"summary", "--input", "a", "--input", "b"},
        {"summary", "--format"},
        {"summary", "--format", "xml"},
        {"summary", "--format", "JSON"},
        {"restart", "--format", "json", "--format", "text"},
        {"details", "--input", "-", "--settings", "-"},
        {"restart", "--input", "x"},
        {"restart", "extra"},
        {"--input", "x", "summary"},
        {"record", "--idle-notice-after"},
        {"record", "--idle-notice-after", "2 hours"},
        {"record", "--idle-notice-after", "90"},
        {"record", "--idle-notice-after", "1h", "--idle-notice-after", "2h"},
        {"record", "--format", "json"},
        {"summary", "--idle-notice-after", "2h"},
        {"history", "--since"},
        {"history", "--since", "yesterday"},
        {"history", "--since", "2026-12-16 25:00"},
        {"history", "--until", "2026-12-16T10:00:00"},
        {"history", "--since", "2026-12-17 10:00", "--until", "2026-12-16 10:00"},
        {"history", "--directory", "a", "--file", "b"},
        {"history", "--boot", "--boot"},
        {"history", "--input", "x"},
        {"summary", "--since", "2026-12-16 10:00"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(text::join(arguments, " "));
        const auto result = report(arguments);
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_EQ(result.standardOutput, "");
        EXPECT_TRUE(text::startsWith(result.standardError, "lullwick-report: ")) << result.standardError;
        EXPECT_TRUE(text::contains(result.standardError, "Usage: lullwick-report COMMAND")) << result.standardError;
    }
}

TEST_F(LullwickReport, HelpGoesToStandardOutput) {
    for (const auto& arguments : std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"details", "--help"}}) {
        SCOPED_TRACE(arguments.back());
        const auto result = report(arguments);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.standardError, "");
        EXPECT_TRUE(text::startsWith(result.standardOutput, "Usage: lullwick-report COMMAND")) << result.standardOutput;
        EXPECT_TRUE(text::contains(result.standardOutput, "--settings FILE"));
    }
}

// On Linux the live commands read the desktop's services; with no system bus they fail
// the way the window does, in one sentence with the bus's own message.
TEST_F(LullwickReport, LiveReadWithoutASystemBusFailsWithOneSentence) {
    for (const auto& arguments :
         std::vector<std::vector<std::string>>{{"summary"}, {"details", "--settings", "/dev/null"}}) {
        SCOPED_TRACE(arguments.front());
        std::vector<std::string> all = {"TZ=UTC", "LC_ALL=en_US.UTF-8",
                                        "DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + (m_dir / "no-bus").string(),
                                        "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (m_dir / "no-bus").string(), kReport};
        all.insert(all.end(), arguments.begin(), arguments.end());
        const auto result = m_runner.run(kEnv, all);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.standardOutput, "");
        EXPECT_EQ(result.standardError,
                  "Lullwick can’t reach systemd-logind: this session has no system bus. Run Lullwick inside your "
                  "desktop session.\n");
    }
}

}  // namespace
}  // namespace lullwick
