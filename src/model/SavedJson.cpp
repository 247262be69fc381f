#include <nlohmann/json.hpp>

#include "model/SavedReading.h"
#include "base/Text.h"

namespace lullwick::savedreading {

namespace {

// Lullwick's JSON carries its layout's version and which report it is.
constexpr std::size_t kSchemaVersionKnown = 1;

}  // namespace

std::optional<JsonReport> lullwickJson(std::string_view text) {
    const std::string_view trimmed = text::trimWhiteSpaceAndLineBreaks(text);
    if (trimmed.empty() || trimmed.front() != '{') return std::nullopt;
    const nlohmann::json document = nlohmann::json::parse(trimmed, nullptr, false);
    if (!document.is_object()) return std::nullopt;
    const auto schema = document.find("schema");
    const auto report = document.find("report");
    if (schema == document.end() || !schema->is_number_unsigned() || schema->get<std::size_t>() != kSchemaVersionKnown ||
        report == document.end() || !report->is_string()) {
        return std::nullopt;
    }
    JsonReport kind{report->get<std::string>(), {}};
    if (const auto origin = document.find("origin"); origin != document.end() && origin->is_string()) {
        kind.origin = origin->get<std::string>();
    }
    return kind;
}

}  // namespace lullwick::savedreading
