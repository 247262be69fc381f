#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

#include "model/Assertion.h"
#include "model/SavedReading.h"

// For the readers of Lullwick's own JSON, which parse a document once and look at it.
namespace lullwick::savedreading {

// One of Lullwick's reports, parsed: which it is, and the document.
struct LullwickDocument {
    JsonReport kind;
    nlohmann::json document;
};
// Absent when the text is not one of Lullwick's JSON reports.
std::optional<LullwickDocument> lullwickDocument(std::string_view text);

// One row of a Summary document, once, with the lists it stands in: a row that blocks
// several kinds is written under each of them.
struct SummaryDocumentRow {
    const nlohmann::json* row = nullptr;  // the row's object where it is first written
    SleepKinds listedUnder;               // the kinds whose blockers list it
    bool expectedHelper = false;          // listed among the expected helpers
};
// The rows of a Summary document (its kinds' blockers, then the expected helpers and the
// other rows), in that order; absent when the document lacks those lists or a row is no
// object.
std::optional<std::vector<SummaryDocumentRow>> summaryDocumentRows(const nlohmann::json& document);

}  // namespace lullwick::savedreading
