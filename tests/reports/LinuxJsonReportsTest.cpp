// The JSON reports of a Linux reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../linux/ReadingBuilders.h"
#include "Builders.h"
#include "JsonTestSupport.h"
#include "linux/LinuxRows.h"
#include "reports/JsonReports.h"

namespace lullwick {
namespace {

using namespace testing;

struct LinuxRowCase {
    const char* processName;
    Json pid;
    const char* assertionType;
    const char* name;
    Json mode;
    const char* headline;
    Json note;
    // A reading that names its sources writes each row's source and lines too, so that
    // the Summary opens again whole.
    const char* source;
    const char* processLine;
    Json reasonLine;
    Json heldFor = "01:02:03";  // logind's record of the lock; GNOME keeps none
};

void expectLinuxRow(const Json& row, const LinuxRowCase& c) {
    SCOPED_TRACE(c.processName);
    std::vector<std::string> keys = kRowKeys;
    keys.insert(keys.end(), {"source", "processLine", "reasonLine"});
    EXPECT_EQ(keysOf(row), keys);
    EXPECT_EQ(row["source"], c.source);
    EXPECT_EQ(row["processLine"], c.processLine);
    EXPECT_EQ(row["reasonLine"], c.reasonLine);
    EXPECT_EQ(row["processName"], c.processName);
    EXPECT_EQ(row["pid"], c.pid);
    EXPECT_EQ(row["assertionType"], c.assertionType);
    EXPECT_EQ(row["name"], c.name);
    EXPECT_EQ(row["mode"], c.mode);
    EXPECT_EQ(row["headline"], c.headline);
    EXPECT_EQ(row["note"], c.note);
    EXPECT_EQ(row["heldFor"], c.heldFor);
    EXPECT_EQ(row["heldSeconds"], c.heldFor.is_null() ? Json(nullptr) : Json(3723));
    // The services name no created-for process.
    for (const char* key : {"createdForPID", "createdForName"}) {
        EXPECT_TRUE(row[key].is_null()) << key;
    }
}

TEST(JsonSummary, LinuxReadingFieldByField) {
    const AssertionsSnapshot snapshot = linuxdesktop::classifyReading(gnomeLaptop());
    const Json doc = parsed(jsonreports::summary(snapshot, {}, snapshot.words->texts.liveSourceName, kBerlin));

    EXPECT_EQ(keysOf(doc), (std::vector<std::string>{"schema", "report", "origin", "capturedAt", "source", "headline",
                                                      "unseen", "blindSpots", "kinds", "otherAssertions",
                                                      "expectedHelpers", "sources"}));
    EXPECT_EQ(doc["schema"], 1);
    EXPECT_EQ(doc["report"], "summary");
    EXPECT_EQ(doc["origin"], "linuxDesktop");
    // 10:02:46 UTC in Berlin's winter time.
    EXPECT_EQ(doc["capturedAt"], "2026-12-17T11:02:46+01:00");
    EXPECT_EQ(doc["source"], "Linux live");
    EXPECT_EQ(doc["headline"], "Currently blocking: idle system sleep, all system sleep, display sleep.");
    EXPECT_EQ(doc["unseen"], Json::array());
    EXPECT_EQ(doc["blindSpots"], Json({"a Wayland app’s idle-inhibit request",
                                       "a program that suspends the X11 screensaver (as mpv does)",
                                       "the idle daemons of some desktops (swayidle, hypridle)"}));

    const LinuxRowCase update{"PackageKit", 2231, "shutdown:sleep", "Package Update in Progress", "block",
                              "A package update is in progress", "Held by root: suspending will ask for a password.",
                              "logind", " (pid 2231)—logind block lock on shutdown, sleep, process “packagekitd”",
                              "“Package Update in Progress”"};
    const LinuxRowCase firefox{"Firefox", nullptr, "idle", "video-playing", nullptr,
                               "Firefox is playing a video", "Since when isn’t known: GNOME doesn’t record it.",
                               "GNOME session", "—asks GNOME to hold off idle", "“video-playing”", nullptr};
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
                                               "delay", "NetworkManager turns off networks before sleep", nullptr,
                                               "logind", " (pid 812)—logind delay lock on sleep",
                                               "“NetworkManager needs to turn off networks”"});
    expectLinuxRow(doc["expectedHelpers"][1], {"GNOME Shell", 1710, "sleep", "GNOME needs to lock the screen", "delay",
                                               "GNOME locks the screen before sleep", nullptr, "logind",
                                               " (pid 1710)—logind delay lock on sleep, process “gnome-shell”",
                                               "“GNOME needs to lock the screen”"});
    expectLinuxRow(doc["expectedHelpers"][2],
                   {"gsd-media-keys", 1822, "handle-power-key:handle-suspend-key:handle-hibernate-key",
                    "GNOME handling keypresses", "block", "GNOME handles the power and suspend keys", nullptr, "logind",
                    " (pid 1822)—logind block lock on the power key, the suspend key, the hibernate key",
                    "“GNOME handling keypresses”"});
    EXPECT_TRUE(doc["otherAssertions"].empty());

    EXPECT_EQ(doc["sources"], Json({"logind: read", "GNOME session: read", "KDE power management: not running"}));
}

TEST(JsonDetails, LinuxSectionsAndRowsAsFiled) {
    const AssertionsSnapshot snapshot = linuxdesktop::classifyReading(gnomeLaptop());
    const Json doc = parsed(jsonreports::details(snapshot, "", "Linux live", kUsEnglishUtc));
    EXPECT_EQ(keysOf(doc), (std::vector<std::string>{"schema", "report", "origin", "capturedAt", "source", "sections",
                                                      "rows", "unseen", "blindSpots", "sources"}));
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

TEST(JsonSchema, LinuxReportsValidateAndBrokenOnesDoNot) {
    const AssertionsSnapshot linux = linuxdesktop::classifyReading(gnomeLaptop());
    const std::vector<std::string> valid = {
        jsonreports::summary(linux, {}, "Linux live", kBerlin),
        jsonreports::details(linux, "", "Linux live", kBerlin),
    };
    expectSchemaVerdicts(valid, {
        brokenCopy(valid[0], [](Json& d) { d.erase("sources"); }),
        brokenCopy(valid[0], [](Json& d) { d["kinds"][0]["blockers"][0]["heldSeconds"] = "soon"; }),
        brokenCopy(valid[0], [](Json& d) { std::swap(d["kinds"][0], d["kinds"][2]); }),
        brokenCopy(valid[1], [](Json& d) { d["rows"][0]["blocked"] = true; }),
    });
}

}  // namespace
}  // namespace lullwick
