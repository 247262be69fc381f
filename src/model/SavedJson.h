#pragma once

#include <nlohmann/json.hpp>

#include <optional>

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

}  // namespace lullwick::savedreading
