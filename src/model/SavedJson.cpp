#include "model/SavedJson.h"

#include "base/Text.h"

namespace lullwick::savedreading {

namespace {

// Lullwick's JSON carries its layout's version and which report it is.
constexpr std::size_t kSchemaVersionKnown = 1;

std::optional<JsonReport> reportOf(const nlohmann::json& document) {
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

}  // namespace

std::optional<LullwickDocument> lullwickDocument(std::string_view text) {
    const std::string_view trimmed = text::trimWhiteSpaceAndLineBreaks(text);
    // Not even the start of an object: spares parsing a listing as JSON.
    if (trimmed.empty() || trimmed.front() != '{') return std::nullopt;
    nlohmann::json document = nlohmann::json::parse(trimmed, nullptr, false);
    auto kind = reportOf(document);
    if (!kind) return std::nullopt;
    return LullwickDocument{std::move(*kind), std::move(document)};
}

std::optional<JsonReport> lullwickJson(std::string_view text) {
    auto parsed = lullwickDocument(text);
    if (!parsed) return std::nullopt;
    return std::move(parsed->kind);
}

}  // namespace lullwick::savedreading
