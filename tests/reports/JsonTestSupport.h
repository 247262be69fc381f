#pragma once

// What the JSON report tests of both platforms share.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

#include "../tools/SchemaCheck.h"
#include "base/DateFormat.h"

namespace lullwick::testing {

// Ordered, so the tests see the keys in the order the report writes them.
using Json = nlohmann::ordered_json;

inline const LocaleSettings kBerlin{"", "Europe/Berlin"};

inline Json parsed(const std::string& text) {
    Json document = Json::parse(text, nullptr, false);
    EXPECT_FALSE(document.is_discarded()) << text;
    return document;
}

inline std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

inline const std::vector<std::string> kRowKeys = {"pid",          "processName", "assertionType",  "name",     "heldFor",
                                           "heldSeconds",  "createdForPID", "createdForName", "headline", "explanation",
                                           "action",       "mode",        "note"};

// A copy of a valid document with one change.
inline std::string brokenCopy(const std::string& valid, const std::function<void(Json&)>& change) {
    Json document = Json::parse(valid);
    change(document);
    return document.dump();
}

// Every valid document passes the schema and every broken one fails it.
inline void expectSchemaVerdicts(const std::vector<std::string>& valid, const std::vector<std::string>& invalid) {
    std::vector<std::string> all = valid;
    all.insert(all.end(), invalid.begin(), invalid.end());
    SchemaCheck check;
    if (const std::string why = check.unavailable(); !why.empty()) GTEST_SKIP() << why;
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

}  // namespace lullwick::testing
