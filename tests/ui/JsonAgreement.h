#pragma once

// The check that the JSON report says for each row exactly what the Summary screen
// shows for it: the same title, explanation and call to action, under the same kinds,
// in the same order.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "reports/JsonReports.h"
#include "ui/Presentation.h"

namespace lullwick::ui::agreement {

using Json = nlohmann::json;

inline Json optionalText(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

inline void expectSameRows(const Json& rows, const std::vector<BlockerRow>& shown) {
    ASSERT_EQ(rows.size(), shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(shown[i].title);
        EXPECT_EQ(rows[i]["headline"], shown[i].title);
        EXPECT_EQ(rows[i]["explanation"], optionalText(shown[i].explanation));
        EXPECT_EQ(rows[i]["action"], optionalText(shown[i].callToAction));
        EXPECT_EQ(rows[i]["processName"], shown[i].processName);
    }
}

inline void expectAgreement(const AssertionsSnapshot& snapshot, const ResolvedNames& names) {
    const Json doc = Json::parse(jsonreports::summary(snapshot, names, "test"));
    const SummaryScreen screen = summaryScreen(snapshot, std::nullopt, names, false);
    EXPECT_EQ(doc["headline"], screen.headline.text);
    ASSERT_EQ(screen.sections.size(), 3u);
    for (const Json& kind : doc["kinds"]) {
        SCOPED_TRACE(kind["kind"].get<std::string>());
        // Blocked kinds come first on this screen; the report keeps the base order.
        const auto section = std::find_if(screen.sections.begin(), screen.sections.end(),
                                          [&](const SleepSection& s) { return s.key == kind["kind"]; });
        ASSERT_NE(section, screen.sections.end());
        EXPECT_EQ(kind["title"], section->title);
        EXPECT_EQ(kind["blocked"], section->blocked);
        expectSameRows(kind["blockers"], section->rows);
    }
    std::vector<BlockerRow> others = screen.others ? screen.others->rows : std::vector<BlockerRow>{};
    Json jsonOthers = doc["otherAssertions"];
    // The screen lists the expected helpers among the others, in reading order; the
    // report sets them apart, each list keeping that order.
    if (doc.contains("expectedHelpers")) {
        Json merged = Json::array();
        std::size_t helper = 0;
        std::size_t other = 0;
        for (const Assertion& a : snapshot.nonBlockingAssertions()) {
            const bool isHelper = a.expectedHelper;
            const Json& list = isHelper ? doc["expectedHelpers"] : doc["otherAssertions"];
            std::size_t& next = isHelper ? helper : other;
            ASSERT_LT(next, list.size());
            merged.push_back(list[next++]);
        }
        EXPECT_EQ(helper, doc["expectedHelpers"].size());
        EXPECT_EQ(other, doc["otherAssertions"].size());
        jsonOthers = merged;
    }
    expectSameRows(jsonOthers, others);
}

}  // namespace lullwick::ui::agreement
