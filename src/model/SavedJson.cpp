#include "model/SavedJson.h"

#include <algorithm>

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

std::optional<std::vector<SummaryDocumentRow>> summaryDocumentRows(const nlohmann::json& document) {
    const auto kinds = document.find("kinds");
    const auto others = document.find("otherAssertions");
    if (kinds == document.end() || !kinds->is_array() || kinds->size() != allSleepKinds.size() ||
        others == document.end() || !others->is_array()) {
        return std::nullopt;
    }
    std::vector<SummaryDocumentRow> rows;
    for (const nlohmann::json& kind : *kinds) {
        if (!kind.is_object()) return std::nullopt;
        const auto key = kind.find("kind");
        const auto blockers = kind.find("blockers");
        if (key == kind.end() || !key->is_string() || blockers == kind.end() || !blockers->is_array()) {
            return std::nullopt;
        }
        std::optional<SleepKind> listed;
        for (SleepKind each : allSleepKinds) {
            if (key->get<std::string>() == kindKey(each)) listed = each;
        }
        if (!listed) return std::nullopt;
        // Each list keeps the reading's order, so a row first met here goes in just after
        // the row before it in this list.
        std::size_t next = 0;
        for (const nlohmann::json& row : *blockers) {
            if (!row.is_object()) return std::nullopt;
            // The same row met under an earlier kind is this one, unless it is listed
            // under this kind already (two holds alike, each written once a kind).
            const auto same = std::find_if(rows.begin() + static_cast<std::ptrdiff_t>(next), rows.end(),
                                           [&](const SummaryDocumentRow& seen) {
                                               return !seen.listedUnder.has(*listed) && *seen.row == row;
                                           });
            if (same != rows.end()) {
                same->listedUnder.add(*listed);
                next = static_cast<std::size_t>(same - rows.begin()) + 1;
            } else {
                rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(next), {&row, SleepKinds{*listed}, false});
                ++next;
            }
        }
    }
    const auto addRows = [&rows](const nlohmann::json& list, bool expectedHelper) {
        for (const nlohmann::json& row : list) {
            if (!row.is_object()) return false;
            rows.push_back({&row, {}, expectedHelper});
        }
        return true;
    };
    // The document keeps the order of each list only; the expected helpers come first, as
    // they do in a Linux reading (logind's delay locks, ahead of the desktop's lists).
    if (const auto helpers = document.find("expectedHelpers"); helpers != document.end()) {
        if (!helpers->is_array() || !addRows(*helpers, true)) return std::nullopt;
    }
    if (!addRows(*others, false)) return std::nullopt;
    return rows;
}

std::optional<JsonReport> lullwickJson(std::string_view text) {
    auto parsed = lullwickDocument(text);
    if (!parsed) return std::nullopt;
    return std::move(parsed->kind);
}

}  // namespace lullwick::savedreading
