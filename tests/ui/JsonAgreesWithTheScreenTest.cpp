// The JSON report says for each row exactly what the Summary screen shows for it: the
// same title, explanation and call to action, under the same kinds, in the same order.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "JsonAgreement.h"
#include "mac/PMSetService.h"
#include "reports/JsonReports.h"
#include "ui/Presentation.h"
#include "ui/preview/Scripted.h"

namespace lullwick::ui {
namespace {

using agreement::expectAgreement;

TEST(JsonAgreesWithTheScreen, MacListingWithResolvedNames) {
    // The preview's realistic listing: catalogued holders, created-for processes, others.
    const AssertionsSnapshot snapshot =
        PMSetService::parse(preview::readFixture("assertions.txt"), preview::Scenario::fixtureTime());
    ASSERT_FALSE(snapshot.assertions.empty());
    expectAgreement(snapshot, {{2210, "Spotify"}});
    expectAgreement(snapshot, {});
}

}  // namespace
}  // namespace lullwick::ui
