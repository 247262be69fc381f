#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/DateFormat.h"
#include "platform/ProcessRunner.h"
#include "platform/Text.h"

namespace lullwick {
namespace {

namespace fs = std::filesystem;

const std::string kReport = LULLWICK_REPORT_PATH;
const std::string kEnv = "/usr/bin/env";
const std::string kShell = "/bin/sh";
const fs::path kData = LULLWICK_TEST_DATA_DIR;

// Thursday, December 17, 2026, 10:02:46 UTC.
const Timestamp kFixedMtime{std::chrono::seconds(1797501766)};

// The report for the worked-example listing, read from a file (so no names are
// looked up), after its "Captured " line.
const std::string kWorkedExampleBody =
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
    void SetUp() override {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/lullwick-cli-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    // The program under a pinned locale and zone: ICU takes both from the environment.
    ProcessResult report(const std::vector<std::string>& arguments) {
        std::vector<std::string> all = {"TZ=UTC", "LC_ALL=en_US.UTF-8", kReport};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return m_runner.run(kEnv, all);
    }

    std::string write(const std::string& name, const std::string& contents) {
        const fs::path path = m_dir / name;
        std::ofstream(path, std::ios::binary) << contents;
        return path.string();
    }

    std::string copyWithFixedMtime(const fs::path& source) {
        const fs::path target = m_dir / source.filename();
        fs::copy_file(source, target);
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(kFixedMtime.time_since_epoch());
        const struct timespec times[2] = {{static_cast<time_t>(seconds.count()), 0},
                                          {static_cast<time_t>(seconds.count()), 0}};
        EXPECT_EQ(::utimensat(AT_FDCWD, target.c_str(), times, 0), 0);
        return target.string();
    }

    fs::path m_dir;
    PosixProcessRunner m_runner;
};

std::string capturedLine(Timestamp t) {
    return "Lullwick—Summary\nCaptured " + formatCompleteDateStandardTime(t, {"en_US", "UTC"}) + "\n";
}

TEST_F(LullwickReport, SummaryFromSavedListingUsesItsModificationTime) {
    const auto path = copyWithFixedMtime(kData / "worked-example.txt");
    const auto result = report({"summary", "--input", path});
    ASSERT_TRUE(result.launched());
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(result.standardOutput, capturedLine(kFixedMtime) + kWorkedExampleBody);
    // The environment really pinned US English and UTC for the program.
    EXPECT_TRUE(text::contains(result.standardOutput, "Captured Thursday, December 17, 2026 at 10:02:46"))
        << result.standardOutput;
}

TEST_F(LullwickReport, SummaryFromStandardInputIsCapturedNow) {
    const auto before = std::chrono::system_clock::now();
    const auto result = m_runner.run(
        kShell, {"-c", "exec /usr/bin/env TZ=UTC LC_ALL=en_US.UTF-8 \"$0\" summary --input - < \"$1\"", kReport,
                 (kData / "worked-example.txt").string()});
    ASSERT_TRUE(result.launched());
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    const auto lines = text::splitLines(result.standardOutput);
    ASSERT_GT(lines.size(), 2u);
    // Now, to the second: either side of a second boundary is fine.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(before);
    const std::string date0 = formatCompleteDateStandardTime(seconds, {"en_US", "UTC"});
    const std::string date1 = formatCompleteDateStandardTime(seconds + std::chrono::seconds(1), {"en_US", "UTC"});
    const std::string date2 = formatCompleteDateStandardTime(seconds + std::chrono::seconds(2), {"en_US", "UTC"});
    const std::string captured(lines[1]);
    EXPECT_TRUE(captured == "Captured " + date0 || captured == "Captured " + date1 || captured == "Captured " + date2)
        << captured;
    const auto bodyStart = result.standardOutput.find('\n', result.standardOutput.find('\n') + 1) + 1;
    EXPECT_EQ(result.standardOutput.substr(bodyStart), kWorkedExampleBody);
}

std::string replaceAll(std::string s, std::string_view from, std::string_view to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
        s.replace(at, from.size(), to);
    }
    return s;
}

// One byte that is not UTF-8 in a process name: every blocker is still reported, the
// name carrying U+FFFD, in the Summary and in the Details alike.
TEST_F(LullwickReport, InvalidUtf8ListingKeepsItsBlockers) {
    std::ifstream in(kData / "worked-example.txt", std::ios::binary);
    const std::string listing{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_TRUE(text::contains(listing, "(Player)"));
    const auto path = write("bad.txt", replaceAll(listing, "(Player)", "(Pl\xff" "ayer)"));

    const auto summary = report({"summary", "--input", path});
    EXPECT_EQ(summary.exitStatus, 0) << summary.standardError;
    const auto bodyStart = summary.standardOutput.find('\n', summary.standardOutput.find('\n') + 1) + 1;
    EXPECT_EQ(summary.standardOutput.substr(bodyStart),
              replaceAll(kWorkedExampleBody, "Player (pid", "Pl\xef\xbf\xbd" "ayer (pid"));

    const auto details = report({"details", "--input", path, "--settings", path});
    EXPECT_EQ(details.exitStatus, 0) << details.standardError;
    const std::string decoded = replaceAll(listing, "(Player)", "(Pl\xef\xbf\xbd" "ayer)");
    EXPECT_EQ(details.standardOutput, "=== pmset -g assertions ===\n" + decoded + "\n=== pmset -g ===\n" + decoded);
}

TEST_F(LullwickReport, DetailsFromSavedListings) {
    const auto listing = write("assertions.txt", "Listed by owning process:\n   pid 1(x): [0x1] 00:00:01 Foo");
    const auto settings = write("settings.txt", "System-wide power settings:\n sleep  5 (sleep prevented by sharingd)");
    const auto result = report({"details", "--settings", settings, "--input", listing});
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(result.standardError, "");
    // Each part keeps its text; the program adds only the final line feed the report lacks.
    EXPECT_EQ(result.standardOutput,
              "=== pmset -g assertions ===\n"
              "Listed by owning process:\n   pid 1(x): [0x1] 00:00:01 Foo\n"
              "\n"
              "=== pmset -g ===\n"
              "System-wide power settings:\n sleep  5 (sleep prevented by sharingd)\n");

    const auto emptySettings = write("empty.txt", "");
    const auto withEmpty = report({"details", "--input", listing, "--settings", emptySettings});
    EXPECT_EQ(withEmpty.exitStatus, 0);
    EXPECT_TRUE(text::endsWith(withEmpty.standardOutput, "\n\n=== pmset -g ===\n(no output)\n"))
        << withEmpty.standardOutput;
}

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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const auto result = report(c.arguments);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.standardOutput, "");
        EXPECT_EQ(result.standardError, c.expectedError);
    }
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
        {"details", "--input", "-", "--settings", "-"},
        {"restart", "--input", "x"},
        {"restart", "extra"},
        {"--input", "x", "summary"},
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
                  "Couldn’t reach the system’s power service (systemd-logind): No such file or directory.\n");
    }
}

TEST_F(LullwickReport, RestartPrintsTheRestartReport) {
    for (const auto& arguments : std::vector<std::vector<std::string>>{{"restart"}, {"restart", "--decode"}}) {
        SCOPED_TRACE(arguments.back());
        const auto result = report(arguments);
        EXPECT_EQ(result.exitStatus, 0) << result.standardError;
        const auto lines = text::splitLines(result.standardOutput);
        ASSERT_GE(lines.size(), 5u) << result.standardOutput;
        EXPECT_EQ(lines[0], "Lullwick — Restart analysis");
        EXPECT_TRUE(text::startsWith(lines[1], "Checked ")) << lines[1];
        EXPECT_EQ(lines[2], "");
        EXPECT_TRUE(text::startsWith(lines[3], "Found a likely cause") ||
                    text::startsWith(lines[3], "Nothing is conclusively") ||
                    text::startsWith(lines[3], "No obvious restart blocker"))
            << lines[3];
        EXPECT_TRUE(text::endsWith(result.standardOutput, "\n")) << result.standardOutput;
        EXPECT_FALSE(text::endsWith(result.standardOutput, "\n\n")) << result.standardOutput;
    }
}

}  // namespace
}  // namespace lullwick
