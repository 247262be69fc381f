// lullwick-report's JSON: what each report holds, text as the default, saved JSON opened
// again, failures that stay plain text, and every report against the schema.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LullwickReportFixture.h"
#include "../tools/SchemaCheck.h"
#include "base/Text.h"
#include "model/SavedReading.h"

namespace lullwick {
namespace {

namespace fs = std::filesystem;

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
