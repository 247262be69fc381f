// The JSON report of a Linux reading says for each row what the Summary screen shows.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>

#include "../linux/ReadingBuilders.h"
#include "JsonAgreement.h"
#include "linux/LinuxRows.h"
#include "reports/JsonReports.h"

namespace lullwick::ui {
namespace {

using agreement::expectAgreement;
using agreement::Json;

TEST(JsonAgreesWithTheScreen, LinuxReadingWithCatalogueTexts) {
    AssertionsSnapshot snapshot = linuxdesktop::classifyReading(testing::gnomeLaptop());
    // Catalogue texts as a filed row carries them: one explanation that only repeats the
    // title, which the screen leaves out.
    for (Assertion& a : snapshot.assertions) {
        if (a.processName() == "PackageKit") {
            a.set(&RowTexts::explanation, std::optional<std::string_view>("Software is being updated."));
            a.set(&RowTexts::callToAction, std::optional<std::string_view>("Let it finish before you suspend."));
        } else if (a.processName() == "Firefox") {
            a.set(&RowTexts::explanation, std::optional<std::string_view>(a.title()));
        }
    }
    expectAgreement(snapshot, {});
    const Json doc = Json::parse(jsonreports::summary(snapshot, {}, "test"));
    EXPECT_EQ(doc["kinds"][1]["blockers"][0]["explanation"], "Software is being updated.");
    EXPECT_TRUE(doc["kinds"][2]["blockers"][0]["explanation"].is_null());
}

}  // namespace
}  // namespace lullwick::ui
