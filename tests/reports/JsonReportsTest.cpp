#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

#include "../linux/ReadingBuilders.h"
#include "../tools/SchemaCheck.h"
#include "Builders.h"
#include "linux/LinuxFiling.h"
#include "base/Text.h"
#include "reports/JsonReports.h"
#include "reports/RestartPresentation.h"

namespace lullwick {
namespace {

using namespace testing;
// Ordered, so the tests see the keys in the order the report writes them.
using Json = nlohmann::ordered_json;

const LocaleSettings kBerlin{"", "Europe/Berlin"};

Json parsed(const std::string& text) {
    Json document = Json::parse(text, nullptr, false);
    EXPECT_FALSE(document.is_discarded()) << text;
    return document;
}

std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

const std::vector<std::string> kRowKeys = {"pid",          "processName", "assertionType",  "name",     "heldFor",
                                           "heldSeconds",  "createdForPID", "createdForName", "headline", "explanation",
                                           "action",       "mode",        "note"};

struct LinuxRowCase {
    const char* processName;
    Json pid;
    const char* assertionType;
    const char* name;
    Json mode;
    const char* headline;
    Json note;
};

void expectLinuxRow(const Json& row, const LinuxRowCase& c) {
    SCOPED_TRACE(c.processName);
    EXPECT_EQ(keysOf(row), kRowKeys);
    EXPECT_EQ(row["processName"], c.processName);
    EXPECT_EQ(row["pid"], c.pid);
    EXPECT_EQ(row["assertionType"], c.assertionType);
    EXPECT_EQ(row["name"], c.name);
    EXPECT_EQ(row["mode"], c.mode);
    EXPECT_EQ(row["headline"], c.headline);
    EXPECT_EQ(row["note"], c.note);
    // The services keep no held time and name no created-for process.
    for (const char* key : {"heldFor", "heldSeconds", "createdForPID", "createdForName"}) {
        EXPECT_TRUE(row[key].is_null()) << key;
    }
}

TEST(JsonSummary, LinuxReadingFieldByField) {
    const AssertionsSnapshot snapshot = linuxdesktop::fileReading(gnomeLaptop());
    const Json doc = parsed(jsonreports::summary(snapshot, {}, snapshot.words->liveSourceName, kBerlin));

    EXPECT_EQ(keysOf(doc), (std::vector<std::string>{"schema", "report", "origin", "capturedAt", "source", "headline",
                                                      "unseen", "kinds", "otherAssertions", "expectedHelpers",
                                                      "sources"}));
    EXPECT_EQ(doc["schema"], 1);
    EXPECT_EQ(doc["report"], "summary");
    EXPECT_EQ(doc["origin"], "linuxDesktop");
    // 10:02:46 UTC in Berlin's winter time.
    EXPECT_EQ(doc["capturedAt"], "2026-12-17T11:02:46+01:00");
    EXPECT_EQ(doc["source"], "Linux live");
    EXPECT_EQ(doc["headline"], "Currently blocking: idle system sleep, all system sleep, display sleep.");
    EXPECT_EQ(doc["unseen"], Json::array());

    const LinuxRowCase update{"PackageKit", 2231, "shutdown:sleep", "Package Update in Progress", "block",
                              "A package update is in progress", "Held by root: suspending will ask for a password."};
    const LinuxRowCase firefox{"Firefox", nullptr, "idle", "video-playing", nullptr,
                               "Firefox is playing a video", nullptr};
    const Json& kinds = doc["kinds"];
    ASSERT_EQ(kinds.size(), 3u);
    const std::vector<std::pair<const char*, const char*>> order = {
        {"idleSystem", "Idle system sleep"}, {"system", "All system sleep"}, {"display", "Display sleep"}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(kinds[i]["kind"], order[i].first);
        EXPECT_EQ(kinds[i]["title"], order[i].second);
        EXPECT_EQ(kinds[i]["blocked"], true);
    }
    ASSERT_EQ(kinds[0]["blockers"].size(), 2u);
    expectLinuxRow(kinds[0]["blockers"][0], update);
    expectLinuxRow(kinds[0]["blockers"][1], firefox);
    ASSERT_EQ(kinds[1]["blockers"].size(), 1u);
    expectLinuxRow(kinds[1]["blockers"][0], update);
    ASSERT_EQ(kinds[2]["blockers"].size(), 1u);
    expectLinuxRow(kinds[2]["blockers"][0], firefox);

    // Delay locks and the desktop's own key handler are the expected helpers.
    ASSERT_EQ(doc["expectedHelpers"].size(), 3u);
    expectLinuxRow(doc["expectedHelpers"][0], {"NetworkManager", 812, "sleep", "NetworkManager needs to turn off networks",
                                               "delay", "NetworkManager turns off networks before sleep", nullptr});
    expectLinuxRow(doc["expectedHelpers"][1], {"GNOME Shell", 1710, "sleep", "GNOME needs to lock the screen", "delay",
                                               "GNOME locks the screen before sleep", nullptr});
    expectLinuxRow(doc["expectedHelpers"][2],
                   {"gsd-media-keys", 1822, "handle-power-key:handle-suspend-key:handle-hibernate-key",
                    "GNOME handling keypresses", "block", "GNOME handles the power and suspend keys", nullptr});
    EXPECT_TRUE(doc["otherAssertions"].empty());

    EXPECT_EQ(doc["sources"], Json({"logind: read", "GNOME session: read", "KDE power management: not running"}));
}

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

TEST(JsonDetails, LinuxSectionsAndRowsAsFiled) {
    const AssertionsSnapshot snapshot = linuxdesktop::fileReading(gnomeLaptop());
    const Json doc = parsed(jsonreports::details(snapshot, "", "Linux live", kUsEnglishUtc));
    EXPECT_EQ(keysOf(doc), (std::vector<std::string>{"schema", "report", "origin", "capturedAt", "source", "sections",
                                                      "rows", "unseen", "sources"}));
    ASSERT_EQ(doc["sections"].size(), snapshot.rawSections.size());
    for (std::size_t i = 0; i < snapshot.rawSections.size(); ++i) {
        EXPECT_EQ(doc["sections"][i]["heading"], snapshot.rawSections[i].heading);
        EXPECT_EQ(doc["sections"][i]["text"], snapshot.rawSections[i].text);
    }
    EXPECT_EQ(doc["sections"][0]["heading"], "logind inhibitor locks");

    // Every row of the reading, in its order, with the service that listed it.
    const Json& rows = doc["rows"];
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0]["source"], "logind");
    EXPECT_EQ(rows[0]["mode"], "delay");
    EXPECT_EQ(rows[0]["expectedHelper"], true);
    EXPECT_EQ(rows[0]["blocks"], Json::array());
    EXPECT_EQ(rows[3]["processName"], "PackageKit");
    EXPECT_EQ(rows[3]["blocks"], Json({"idleSystem", "system"}));
    EXPECT_EQ(rows[3]["note"], "Held by root: suspending will ask for a password.");
    EXPECT_EQ(rows[4]["source"], "GNOME session");
    EXPECT_TRUE(rows[4]["pid"].is_null());
    EXPECT_EQ(rows[4]["assertionType"], "idle");
    EXPECT_EQ(rows[4]["blocks"], Json({"idleSystem", "display"}));
    EXPECT_EQ(rows[4]["expectedHelper"], false);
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
        RestartFinding::make(RestartSeverity::likely, std::string(macWords().decodeCardSource),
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

TEST(JsonSchema, EveryReportValidatesAndBrokenOnesDoNot) {
    const AssertionsSnapshot linux = linuxdesktop::fileReading(gnomeLaptop());
    const AssertionsSnapshot mac = makeSnapshot({{312, "coreaudiod", "PreventUserIdleSystemSleep", "00:42:10",
                                                  "audio output active", "Created for PID: 1840."},
                                                 {97, "powerd", "ExternalMedia"}});
    const std::vector<std::string> valid = {
        jsonreports::summary(linux, {}, "Linux live", kBerlin),
        jsonreports::details(linux, "", "Linux live", kBerlin),
        jsonreports::summary(mac, {}, "saved.txt", kUsEnglishUtc),
        jsonreports::details(mac, "sleep 5\n", "saved.txt", kUsEnglishUtc),
        jsonreports::restart(sampleAnalysis(), kBerlin),
        jsonreports::restart(RestartAnalysis{thursdayMorning(), {}, std::nullopt, std::nullopt, false, &macWords()}),
    };
    // The schema holds the fields to their names, types and places: each change is caught.
    const auto broken = [&](std::size_t which, const std::function<void(Json&)>& change) {
        Json doc = Json::parse(valid[which]);
        change(doc);
        return doc.dump();
    };
    const std::vector<std::string> invalid = {
        broken(0, [](Json& d) { d.erase("sources"); }),
        broken(0, [](Json& d) { d["kinds"][0]["blockers"][0]["heldSeconds"] = "soon"; }),
        broken(0, [](Json& d) { std::swap(d["kinds"][0], d["kinds"][2]); }),
        broken(2, [](Json& d) { d["expectedHelpers"] = Json::array(); }),
        broken(2, [](Json& d) { d["capturedAt"] = "December 17, 2026"; }),
        broken(3, [](Json& d) { d["entries"][0]["pid"] = nullptr; }),
        broken(1, [](Json& d) { d["rows"][0]["blocked"] = true; }),
        broken(4, [](Json& d) { d["findings"][0]["severity"] = "high"; }),
        broken(4, [](Json& d) { d["schema"] = 2; }),
    };
    std::vector<std::string> all = valid;
    all.insert(all.end(), invalid.begin(), invalid.end());
    SchemaCheck check;
    const std::vector<std::string> problems = check.problems(all);
    ASSERT_EQ(problems.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE("document " + std::to_string(i) + ": " + all[i].substr(0, 200));
        if (i < valid.size()) {
            EXPECT_EQ(problems[i], "");
        } else {
            EXPECT_NE(problems[i], "");
        }
    }
}

}  // namespace
}  // namespace lullwick
