#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

#include "JsonTestSupport.h"
#include "Builders.h"
#include "base/Text.h"
#include "reports/JsonReports.h"
#include "reports/RestartPresentation.h"

namespace lullwick {
namespace {

using namespace testing;

TEST(JsonSummary, MacListingRowsCarryRawValuesAndCatalogueTexts) {
    AssertionsSnapshot snapshot = makeSnapshot({
        {312, "coreaudiod", "PreventUserIdleSystemSleep", "00:42:10", "audio output active",
         "Created for PID: 1840.\nResources: audio-out"},
        {501, "backupd", "PreventSystemSleep", "1:02:03", std::nullopt, std::nullopt},
        {97, "powerd", "ExternalMedia", "soon", std::nullopt, std::nullopt},
    });
    const Json doc = parsed(jsonreports::summary(snapshot, {{1840, "Spotify"}}, "saved.txt", kUsEnglishUtc));
    EXPECT_EQ(keysOf(doc), (std::vector<std::string>{"schema", "report", "origin", "capturedAt", "source", "headline",
                                                      "unseen", "kinds", "otherAssertions"}));
    EXPECT_EQ(doc["origin"], "macOSListing");
    EXPECT_EQ(doc["capturedAt"], "2026-12-17T10:02:46+00:00");
    EXPECT_EQ(doc["source"], "saved.txt");

    const Json& audio = doc["kinds"][0]["blockers"][0];
    EXPECT_EQ(audio["pid"], 312);
    EXPECT_EQ(audio["assertionType"], "PreventUserIdleSystemSleep");
    EXPECT_EQ(audio["name"], "audio output active");
    EXPECT_EQ(audio["heldFor"], "00:42:10");
    EXPECT_EQ(audio["heldSeconds"], 42 * 60 + 10);
    EXPECT_EQ(audio["createdForPID"], 1840);
    EXPECT_EQ(audio["createdForName"], "Spotify");
    EXPECT_TRUE(audio["mode"].is_null());
    EXPECT_TRUE(audio["note"].is_null());

    // A system-sleep holder is listed under every kind; held for an hour and more.
    const Json& backup = doc["kinds"][1]["blockers"][0];
    EXPECT_EQ(backup["processName"], "backupd");
    EXPECT_EQ(backup["heldSeconds"], 3600 + 2 * 60 + 3);
    EXPECT_TRUE(backup["name"].is_null());
    EXPECT_TRUE(backup["createdForPID"].is_null());
    EXPECT_EQ(backup["headline"], "Time Machine is running a backup");
    EXPECT_EQ(doc["kinds"][0]["blockers"][1], backup);
    EXPECT_EQ(doc["kinds"][2]["blockers"], Json::array({backup}));

    // A held time that is not HH:MM:SS stays as listed, with no seconds.
    ASSERT_EQ(doc["otherAssertions"].size(), 1u);
    EXPECT_EQ(doc["otherAssertions"][0]["heldFor"], "soon");
    EXPECT_TRUE(doc["otherAssertions"][0]["heldSeconds"].is_null());
}

TEST(JsonSummary, TextThatIsNotUtf8StillGivesAValidDocument) {
    AssertionsSnapshot snapshot = makeSnapshot({{7, "bad\xff-name", "PreventSystemSleep"}});
    const std::string text = jsonreports::summary(snapshot, {}, "x.txt", kUsEnglishUtc);
    const Json doc = parsed(text);
    EXPECT_EQ(doc["kinds"][1]["blockers"][0]["processName"], "bad\xEF\xBF\xBD-name");
}

// JSON keeps an outside value as it came, escaped, never rewritten; only its length is
// bounded. The texts made for the screen (the headline) are the screen's.
TEST(JsonSummary, OutsideValuesAreKeptExactlyUpToALength) {
    AssertionsSnapshot snapshot = makeSnapshot(
        {{7, "evil\x1b[2J", "PreventSystemSleep", "00:00:01", std::string(64 * 1024, 'r')}});
    const std::string text = jsonreports::summary(snapshot, {}, "x.txt", kUsEnglishUtc);
    EXPECT_EQ(text.find('\x1b'), std::string::npos);  // escaped in the document
    const Json row = parsed(text)["kinds"][1]["blockers"][0];
    EXPECT_EQ(row["processName"], "evil\x1b[2J");
    EXPECT_EQ(row["name"].get<std::string>(), std::string(4096, 'r') + "\u2026");
    EXPECT_EQ(row["headline"].get<std::string>().size(), text::kShownBytes + 3);
}

TEST(JsonDetails, MacListingKeepsBothTextsAndEveryEntry) {
    AssertionsSnapshot snapshot = makeSnapshot({{1840, "Player", "PreventUserIdleDisplaySleep", "00:42:09",
                                                 "Video Wake Lock", "Timeout will fire in 60 secs"}});
    snapshot.setRawOutput("Listed by owning process:\n   pid 1840(Player): …\n");
    snapshot.systemWideCounts = {{"PreventUserIdleDisplaySleep", 1}};
    const Json doc = parsed(jsonreports::details(snapshot, "", "saved.txt", kUsEnglishUtc));
    EXPECT_EQ(doc["assertionsText"], snapshot.rawOutput());
    // No settings listing reads as null, as the report's "(no output)".
    EXPECT_TRUE(doc["settingsText"].is_null());
    EXPECT_EQ(doc["systemWide"], Json::parse(R"([{"name": "PreventUserIdleDisplaySleep", "count": 1}])"));
    ASSERT_EQ(doc["entries"].size(), 1u);
    const Json& entry = doc["entries"][0];
    EXPECT_EQ(entry["assertionID"], "0x1");
    EXPECT_EQ(entry["extras"], "Timeout will fire in 60 secs");
    EXPECT_EQ(entry["blocks"], Json({"idleSystem", "display"}));
    EXPECT_EQ(parsed(jsonreports::details(snapshot, "sleep 5\n", "saved.txt"))["settingsText"], "sleep 5\n");
}

RestartAnalysis sampleAnalysis() {
    RestartAnalysis analysis;
    analysis.words = &macWords();
    analysis.ranAt = thursdayMorning();
    analysis.findings = {
        RestartFinding::make(RestartSeverity::likely, std::string(macWords().texts.decodeCardSource),
                             "A shutdown stalled recently", "Line one\nLine two", "Decode the report."),
        RestartFinding::make(RestartSeverity::possible, "Running apps", "Pages is open", "It may ask to save.",
                             std::nullopt),
        RestartFinding::make(RestartSeverity::info, "pmset", "Nothing held", "", std::nullopt),
    };
    analysis.stallReportPath = "/Library/Logs/DiagnosticReports/x.shutdownStall";
    analysis.decodedStallProcess = "DPSubmissionService [1244]";
    return analysis;
}

TEST(JsonRestart, FindingsWithSeverityNamesAndTheDecodedProcess) {
    const RestartAnalysis analysis = sampleAnalysis();
    const Json doc = parsed(jsonreports::restart(analysis, kBerlin));
    EXPECT_EQ(keysOf(doc), (std::vector<std::string>{"schema", "report", "ranAt", "verdict", "findings"}));
    EXPECT_EQ(doc["report"], "restart");
    EXPECT_EQ(doc["ranAt"], "2026-12-17T11:02:46+01:00");
    EXPECT_EQ(doc["verdict"], "Found a likely cause that's holding up restart.");
    const Json& findings = doc["findings"];
    ASSERT_EQ(findings.size(), 3u);
    EXPECT_EQ(findings[0], Json::parse(R"({"severity": "likely", "title": "A shutdown stalled recently",
        "source": "Shutdown stall report", "detail": "Line one\nLine two", "advice": "Decode the report.",
        "decodedStallProcess": "DPSubmissionService [1244]"})"));
    EXPECT_EQ(findings[1]["severity"], "possible");
    EXPECT_TRUE(findings[1]["advice"].is_null());
    // Only the stall report's finding carries the decoded process.
    EXPECT_TRUE(findings[1]["decodedStallProcess"].is_null());
    EXPECT_EQ(findings[2]["severity"], "info");
}

TEST(JsonSchema, MacAndRestartReportsValidateAndBrokenOnesDoNot) {
    const AssertionsSnapshot mac = makeSnapshot({{312, "coreaudiod", "PreventUserIdleSystemSleep", "00:42:10",
                                                  "audio output active", "Created for PID: 1840."},
                                                 {97, "powerd", "ExternalMedia"}});
    const std::vector<std::string> valid = {
        jsonreports::summary(mac, {}, "saved.txt", kUsEnglishUtc),
        jsonreports::details(mac, "sleep 5\n", "saved.txt", kUsEnglishUtc),
        jsonreports::restart(sampleAnalysis(), kBerlin),
        jsonreports::restart(RestartAnalysis{thursdayMorning(), {}, std::nullopt, std::nullopt, false, &macWords()}),
    };
    // The schema holds the fields to their names, types and places: each change is caught.
    expectSchemaVerdicts(valid, {
        brokenCopy(valid[0], [](Json& d) { d["expectedHelpers"] = Json::array(); }),
        brokenCopy(valid[0], [](Json& d) { d["capturedAt"] = "December 17, 2026"; }),
        brokenCopy(valid[1], [](Json& d) { d["entries"][0]["pid"] = nullptr; }),
        brokenCopy(valid[2], [](Json& d) { d["findings"][0]["severity"] = "high"; }),
        brokenCopy(valid[2], [](Json& d) { d["schema"] = 2; }),
    });
}

}  // namespace
}  // namespace lullwick
