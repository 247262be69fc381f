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

#include <nlohmann/json.hpp>

#include "../tools/SchemaCheck.h"
#include "base/DateFormat.h"
#include "base/ProcessRunner.h"
#include "base/Text.h"
#include "model/SavedReading.h"

#include "../support/TempDir.h"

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

    testing::TempDir m_temp;
    fs::path m_dir{m_temp.path()};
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

TEST_F(LullwickReport, ALongSummaryIsWrittenWholeAndInOrder) {
    // Far more than one write's worth: the report goes out in pieces, which must join up
    // to exactly the rows of every entry, in listing order, with one final line feed.
    const std::string audio =
        "   pid 312(coreaudiod): [0x51] 00:42:10 PreventUserIdleSystemSleep named: \"audio output active\"\n"
        "\tCreated for PID: 1840.\n\tResources: audio-out\n";
    const std::string video = "   pid 1840(Player): [0x52] 00:42:09 PreventUserIdleDisplaySleep named: \"Video Wake Lock\"\n";
    const std::string audioRow =
        "  • An audio device or routing session is active  (held 00:42:10)\n"
        "    coreaudiod (pid 312)—Keeping the Mac awake while otherwise idle.\n"
        "    Created for pid 1840\n"
        "    Check the “Created for” process. If it’s an audio routing tool you intentionally have running, "
        "this is expected; otherwise quit or pause the responsible app.\n";
    const std::string videoRow =
        "  • Video Wake Lock  (held 00:42:09)\n"
        "    Player (pid 1840)—Keeping the display from sleeping when otherwise idle.\n";
    constexpr int kPairs = 2000;  // about 800 KB of report
    std::string listing = "Listed by owning process:\n";
    std::string idle;
    std::string display;
    for (int i = 0; i < kPairs; ++i) {
        listing += audio + video;
        idle += audioRow + videoRow;
        display += videoRow;
    }
    const auto result = report({"summary", "--input", write("long.txt", listing)});
    ASSERT_TRUE(result.launched());
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    const std::size_t bodyStart = result.standardOutput.find("\n\nIdle system sleep\n");
    ASSERT_NE(bodyStart, std::string::npos);
    EXPECT_EQ(result.standardOutput.substr(bodyStart + 1),
              "\nIdle system sleep\n" + idle + "\nAll system sleep\n  (not blocked)\n\nDisplay sleep\n" + display);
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

// The Details or Summary JSON saved from one run opens in the next as the same Summary;
// the Summary's Details say the file leaves them out.
TEST_F(LullwickReport, SavedJsonOpensAsTheSameSummary) {
    const std::string listing = copyWithFixedMtime(kData / "worked-example.txt");
    const auto fromListing = report({"summary", "--input", listing});
    for (const std::string command : {"details", "summary"}) {
        SCOPED_TRACE(command);
        const auto json = report({command, "--input", listing, "--format", "json"});
        ASSERT_EQ(json.exitStatus, 0) << json.standardError;
        const std::string saved = write(command + ".json", json.standardOutput);
        const auto fromJson = report({"summary", "--input", saved});
        ASSERT_EQ(fromJson.exitStatus, 0) << fromJson.standardError;
        EXPECT_EQ(fromJson.standardOutput, fromListing.standardOutput);
        const auto details = report({"details", "--input", saved});
        ASSERT_EQ(details.exitStatus, 0) << details.standardError;
        EXPECT_EQ(text::contains(details.standardOutput, savedreading::kSummaryJsonHoldsNoDetails), command == "summary")
            << details.standardOutput;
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
                    text::startsWith(lines[3], "No obvious restart blocker") ||
                    // Linux, where this machine has no system bus to read.
                    text::startsWith(lines[3], "No restart blocker found in what could be read"))
            << lines[3];
        EXPECT_TRUE(text::endsWith(result.standardOutput, "\n")) << result.standardOutput;
        EXPECT_FALSE(text::endsWith(result.standardOutput, "\n\n")) << result.standardOutput;
    }
}

using Json = nlohmann::ordered_json;

Json parsedJson(const ProcessResult& result) {
    Json document = Json::parse(result.standardOutput, nullptr, false);
    EXPECT_FALSE(document.is_discarded()) << result.standardOutput;
    return document;
}

TEST_F(LullwickReport, SummaryJsonOfTheWorkedExample) {
    const auto path = copyWithFixedMtime(kData / "worked-example.txt");
    // The user's zone comes from the environment, as for the text report.
    const auto result = m_runner.run(kEnv, {"TZ=Europe/Berlin", "LC_ALL=de_DE.UTF-8", kReport, "summary", "--input",
                                            path, "--format", "json"});
    ASSERT_TRUE(result.launched());
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(result.standardError, "");
    EXPECT_TRUE(text::endsWith(result.standardOutput, "}\n"));
    const Json doc = parsedJson(result);

    EXPECT_EQ(doc["schema"], 1);
    EXPECT_EQ(doc["report"], "summary");
    EXPECT_EQ(doc["origin"], "macOSListing");
    EXPECT_EQ(doc["capturedAt"], "2026-12-17T11:02:46+01:00");
    EXPECT_EQ(doc["source"], "worked-example.txt");
    EXPECT_EQ(doc["headline"], "Currently blocking: idle system sleep, display sleep.");
    EXPECT_FALSE(doc.contains("expectedHelpers"));
    EXPECT_FALSE(doc.contains("sources"));

    const Json& kinds = doc["kinds"];
    ASSERT_EQ(kinds.size(), 3u);
    EXPECT_EQ(kinds[0]["kind"], "idleSystem");
    EXPECT_EQ(kinds[0]["title"], "Idle system sleep");
    EXPECT_EQ(kinds[0]["blocked"], true);
    EXPECT_EQ(kinds[1]["kind"], "system");
    EXPECT_EQ(kinds[1]["blocked"], false);
    EXPECT_EQ(kinds[1]["blockers"], Json::array());
    EXPECT_EQ(kinds[2]["kind"], "display");

    // The same rows, titles and call to action as the text report above.
    ASSERT_EQ(kinds[0]["blockers"].size(), 2u);
    const Json audio = Json::parse(R"({
        "pid": 312, "processName": "coreaudiod", "assertionType": "PreventUserIdleSystemSleep",
        "name": "audio output active", "heldFor": "00:42:10", "heldSeconds": 2530,
        "createdForPID": 1840, "createdForName": null,
        "headline": "An audio device or routing session is active",
        "explanation": "Core Audio is macOS’s sound engine. It holds a sleep assertion any time an audio device or virtual routing layer is in use—that includes apps playing audio (Music, Spotify, video calls) AND routing tools like Rogue Amoeba’s ARK/Loopback/SoundSource, BlackHole, Audio Hijack, and similar virtual interfaces. The “Created for PID” line below identifies the actual app responsible.",
        "action": "Check the “Created for” process. If it’s an audio routing tool you intentionally have running, this is expected; otherwise quit or pause the responsible app.",
        "mode": null, "note": null})");
    EXPECT_EQ(kinds[0]["blockers"][0], audio);
    const Json player = Json::parse(R"({
        "pid": 1840, "processName": "Player", "assertionType": "PreventUserIdleDisplaySleep",
        "name": "Video Wake Lock", "heldFor": "00:42:09", "heldSeconds": 2529,
        "createdForPID": null, "createdForName": null, "headline": "Video Wake Lock",
        "explanation": null, "action": null, "mode": null, "note": null})");
    EXPECT_EQ(kinds[0]["blockers"][1], player);
    EXPECT_EQ(kinds[2]["blockers"], Json::array({player}));

    ASSERT_EQ(doc["otherAssertions"].size(), 1u);
    const Json& powerd = doc["otherAssertions"][0];
    EXPECT_EQ(powerd["processName"], "powerd");
    EXPECT_EQ(powerd["assertionType"], "ExternalMedia");
    EXPECT_TRUE(powerd["name"].is_null());
    EXPECT_EQ(powerd["heldSeconds"], 3 * 3600 + 11 * 60 + 2);
    EXPECT_EQ(powerd["headline"], "macOS power management itself");
    EXPECT_EQ(powerd["action"], "Generally nothing to do; these come and go.");
}

TEST_F(LullwickReport, DetailsJsonKeepsTheSavedTexts) {
    const std::string listing = "Listed by owning process:\n   pid 1(x): [0x1] 00:00:01 Foo named: \"bar\"";
    const std::string settingsText = "System-wide power settings:\n sleep  5 (sleep prevented by sharingd)";
    const auto listingPath = write("assertions.txt", listing);
    const auto settingsPath = write("settings.txt", settingsText);
    const auto result = report({"details", "--format", "json", "--input", listingPath, "--settings", settingsPath});
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    const Json doc = parsedJson(result);
    EXPECT_EQ(doc["report"], "details");
    EXPECT_EQ(doc["source"], "assertions.txt");
    EXPECT_EQ(doc["assertionsText"], listing);
    EXPECT_EQ(doc["settingsText"], settingsText);
    ASSERT_EQ(doc["entries"].size(), 1u);
    EXPECT_EQ(doc["entries"][0]["pid"], 1);
    EXPECT_EQ(doc["entries"][0]["processName"], "x");
    EXPECT_EQ(doc["entries"][0]["assertionType"], "Foo");
    EXPECT_EQ(doc["entries"][0]["name"], "bar");
    EXPECT_EQ(doc["entries"][0]["blocks"], Json::array());
}

TEST_F(LullwickReport, FormatTextIsTheDefaultReport) {
    const auto listing = copyWithFixedMtime(kData / "worked-example.txt");
    for (const std::string command : {"summary", "details"}) {
        SCOPED_TRACE(command);
        const auto plain = report({command, "--input", listing});
        const auto text = report({command, "--format", "text", "--input", listing});
        EXPECT_EQ(text.exitStatus, 0) << text.standardError;
        EXPECT_EQ(text.standardOutput, plain.standardOutput);
    }
    EXPECT_EQ(report({"summary", "--input", listing, "--format", "text"}).standardOutput,
              capturedLine(kFixedMtime) + kWorkedExampleBody);
}

TEST_F(LullwickReport, JsonFailuresStayPlainTextOnStandardError) {
    const std::string missing = (m_dir / "missing.txt").string();
    const auto result = report({"summary", "--format", "json", "--input", missing});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(result.standardError, "lullwick-report: cannot read " + missing + ": No such file or directory\n");
}

// A Mac's saved power log reads on any system, as a helpdesk is sent one: the story of
// the span asked for, in the Mac's words, as text and as JSON.
TEST_F(LullwickReport, HistoryOfASavedPowerLog) {
    const std::string log = write("pmset-log.txt",
        "2026-12-16 23:05:00 +0000 Sleep               \tEntering Sleep state due to 'Clamshell Sleep':TCPKeepAlive=active Using Batt (Charge:92%) 3 secs\n"
        "2026-12-17 06:52:08 +0000 Wake                \tWake from Deep Idle [CDNVA] : due to EC.LidOpen/Lid Open Using BATT (Charge:81%)\n");
    const auto text = report({"history", "--file", log, "--since", "2026-12-16 22:00", "--until", "2026-12-17 08:00"});
    EXPECT_EQ(text.exitStatus, 0) << text.standardError;
    EXPECT_EQ(text.standardOutput,
              "What happened while you were away\n"
              "From Wednesday, December 16, 2026 at 10:00\u202fPM to Thursday, December 17, 2026 at 8:00\u202fAM\n"
              "\n"
              "The Mac slept once, for 7 h 47 min.\n"
              "\n"
              "  Wed 11:05\u202fPM – Thu 6:52\u202fAM  Slept for 7 h 47 min (Clamshell Sleep); woke: the lid was opened.\n"
              "      2026-12-16 23:05:00 +0000 Sleep: Entering Sleep state due to 'Clamshell Sleep':TCPKeepAlive=active Using Batt (Charge:92%) 3 secs\n"
              "      2026-12-17 06:52:08 +0000 Wake: Wake from Deep Idle [CDNVA] : due to EC.LidOpen/Lid Open Using BATT (Charge:81%)\n"
              "\n"
              "The power log holds nothing before Wednesday, December 16, 2026 at 11:05\u202fPM.\n");
    const auto json = report({"history", "--file", log, "--since", "2026-12-16 22:00", "--until", "2026-12-17 08:00",
                              "--format", "json"});
    EXPECT_EQ(json.exitStatus, 0) << json.standardError;
    const Json document = parsedJson(json);
    EXPECT_EQ(document["report"], "history");
    EXPECT_EQ(document["origin"], "macOSPowerLog");
    EXPECT_EQ(document["source"], "pmset-log.txt");
    EXPECT_EQ(document["hosts"][0]["events"][0]["kind"], "slept");
    EXPECT_EQ(document["hosts"][0]["events"][0]["seconds"], 28028);
    const auto missing = report({"history", "--file", (m_dir / "nothing-here").string()});
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_EQ(missing.standardOutput, "");
    EXPECT_NE(missing.standardError, "");
}

TEST_F(LullwickReport, EveryJsonReportMatchesTheSchema) {
    const auto listing = copyWithFixedMtime(kData / "worked-example.txt");
    const auto stdinSummary = m_runner.run(
        kShell, {"-c", "exec \"$0\" summary --format json --input - < \"$1\"", kReport, listing});
    std::vector<ProcessResult> results = {
        report({"summary", "--format", "json", "--input", listing}),
        report({"details", "--format", "json", "--input", listing, "--settings", "/dev/null"}),
        report({"restart", "--format", "json"}),
        report({"restart", "--format", "json", "--decode"}),
        stdinSummary,
        report({"history", "--format", "json", "--file",
                write("log.txt", "2026-12-17 06:52:08 +0000 Wake                \tWake from Deep Idle [CDNVA] : due to UserActivity\n"),
                "--since", "2026-12-16 22:00", "--until", "2026-12-17 08:00"}),
    };
    std::vector<std::string> documents;
    for (const auto& result : results) {
        EXPECT_EQ(result.exitStatus, 0) << result.standardError;
        documents.push_back(result.standardOutput);
    }
    EXPECT_EQ(parsedJson(stdinSummary)["source"], "standard input");
    const Json restart = parsedJson(results[2]);
    EXPECT_EQ(restart["report"], "restart");
    EXPECT_TRUE(restart["verdict"].is_string());

    testing::SchemaCheck check;
    if (const std::string why = check.unavailable(); !why.empty()) GTEST_SKIP() << why;
    EXPECT_EQ(check.problems(documents), std::vector<std::string>(documents.size()));
}

}  // namespace
}  // namespace lullwick
