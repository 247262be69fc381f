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

TEST(JsonSummary, ListedRowsCarryRawValuesAndTheirTexts) {
    AssertionsSnapshot snapshot = makeSnapshot({
        {.blocks = kIdle, .pid = 312, .createdForPID = 1840, .processName = "coreaudiod", .type = "audio-out",
         .timeHeld = "00:42:10", .namedReason = "audio output active", .extras = "Resources: audio-out"},
        {.blocks = kAllSleep, .pid = 501, .processName = "backupd", .type = "backup", .timeHeld = "1:02:03",
         .title = "Time Machine is running a backup"},
        {.pid = 97, .processName = "powerd", .type = "external-media", .timeHeld = "soon"},
    });
    const Json doc = parsed(jsonreports::summary(snapshot, {{1840, "Spotify"}}, "saved.txt", kUsEnglishUtc));
    EXPECT_EQ(keysOf(doc), (std::vector<std::string>{"schema", "report", "origin", "capturedAt", "source", "headline",
                                                      "unseen", "kinds", "otherAssertions"}));
    EXPECT_EQ(doc["origin"], "macOSListing");
    EXPECT_EQ(doc["capturedAt"], "2026-12-17T10:02:46+00:00");
    EXPECT_EQ(doc["source"], "saved.txt");

    const Json& audio = doc["kinds"][0]["blockers"][0];
    EXPECT_EQ(audio["pid"], 312);
    EXPECT_EQ(audio["assertionType"], "audio-out");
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
    AssertionsSnapshot snapshot = makeSnapshot({{.blocks = kAllSleep, .pid = 7, .processName = "bad\xff-name"}});
    const std::string text = jsonreports::summary(snapshot, {}, "x.txt", kUsEnglishUtc);
    const Json doc = parsed(text);
    EXPECT_EQ(doc["kinds"][1]["blockers"][0]["processName"], "bad\xEF\xBF\xBD-name");
}

// JSON keeps an outside value as it came, escaped, never rewritten; only its length is
// bounded. The texts made for the screen (the headline) are the screen's.
TEST(JsonSummary, OutsideValuesAreKeptExactlyUpToALength) {
    const std::string longReason(64 * 1024, 'r');
    // The platform shows the long reason as the row's title: shown text, cut short.
    AssertionsSnapshot snapshot = makeSnapshot({{.blocks = kAllSleep, .pid = 7, .processName = "evil\x1b[2J",
                                                 .namedReason = longReason, .title = longReason}});
    const std::string text = jsonreports::summary(snapshot, {}, "x.txt", kUsEnglishUtc);
    EXPECT_EQ(text.find('\x1b'), std::string::npos);  // escaped in the document
    const Json row = parsed(text)["kinds"][1]["blockers"][0];
    EXPECT_EQ(row["processName"], "evil\x1b[2J");
    EXPECT_EQ(row["name"].get<std::string>(), std::string(4096, 'r') + "\u2026");
    EXPECT_EQ(row["headline"].get<std::string>().size(), text::kShownBytes + 3);
}

TEST(JsonDetails, AListingKeepsBothTextsAndEveryEntry) {
    AssertionsSnapshot snapshot =
        makeSnapshot({{.blocks = kIdleAndDisplay, .pid = 1840, .processName = "Player", .type = "video",
                       .timeHeld = "00:42:09", .namedReason = "Video Wake Lock", .extras = "Timeout will fire in 60 secs"}});
    snapshot.setRawOutput("The listing as it was read:\n   Player keeps the display on\n");
    snapshot.systemWideCounts = {{"video", 1}};
    const Json doc = parsed(jsonreports::details(snapshot, "", "saved.txt", kUsEnglishUtc));
    EXPECT_EQ(doc["assertionsText"], snapshot.rawOutput());
    // No settings listing reads as null, as the report's "(no output)".
    EXPECT_TRUE(doc["settingsText"].is_null());
    EXPECT_EQ(doc["systemWide"], Json::parse(R"([{"name": "video", "count": 1}])"));
    ASSERT_EQ(doc["entries"].size(), 1u);
    const Json& entry = doc["entries"][0];
    EXPECT_EQ(entry["assertionID"], "0x1");
    EXPECT_EQ(entry["extras"], "Timeout will fire in 60 secs");
    EXPECT_EQ(entry["blocks"], Json({"idleSystem", "display"}));
    EXPECT_EQ(parsed(jsonreports::details(snapshot, "sleep 5\n", "saved.txt"))["settingsText"], "sleep 5\n");
}

RestartAnalysis sampleAnalysis() {
    RestartAnalysis analysis;
    analysis.words = &testWords();
    analysis.ranAt = thursdayMorning();
    analysis.findings = {
        RestartFinding::make(RestartSeverity::likely, std::string(testWords().texts.decodeCardSource),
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

TEST(JsonSchema, ListingAndRestartReportsValidateAndBrokenOnesDoNot) {
    const AssertionsSnapshot listing =
        makeSnapshot({{.blocks = kIdle, .pid = 312, .createdForPID = 1840, .processName = "coreaudiod",
                       .type = "audio-out", .timeHeld = "00:42:10", .namedReason = "audio output active"},
                      {.pid = 97, .processName = "powerd", .type = "external-media"}});
    const std::vector<std::string> valid = {
        jsonreports::summary(listing, {}, "saved.txt", kUsEnglishUtc),
        jsonreports::details(listing, "sleep 5\n", "saved.txt", kUsEnglishUtc),
        jsonreports::restart(sampleAnalysis(), kBerlin),
        jsonreports::restart(RestartAnalysis{thursdayMorning(), {}, std::nullopt, std::nullopt, false, &testWords()}),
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
