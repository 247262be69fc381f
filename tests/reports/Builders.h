#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "model/Assertion.h"
#include "base/DateFormat.h"
#include "mac/MacWords.h"
#include "mac/PMSetRows.h"

// Small builders for the report tests: assertions and snapshots written field by field.
namespace lullwick::testing {

inline const LocaleSettings kUsEnglishUtc{"en_US", "UTC"};

// Thursday, December 17, 2026, 10:02:46 UTC.
inline Timestamp thursdayMorning() {
    return Timestamp(std::chrono::seconds(1797501766));
}

struct AssertionFields {
    Pid pid = 0;
    std::string processName;
    std::string type;
    std::string timeHeld = "00:00:01";
    std::optional<std::string> namedReason{};
    std::optional<std::string> extras{};
};

// The row of a pmset entry with these fields, as the parser makes it.
inline Assertion makeAssertion(const AssertionFields& fields) {
    auto text = std::make_shared<KeptText>();
    const auto kept = [&text](const std::optional<std::string>& value) -> std::optional<std::string_view> {
        if (!value) return std::nullopt;
        return text->keep(*value);
    };
    pmsetrows::Entry entry;
    entry.pid = fields.pid;
    entry.processName = text->keep(fields.processName);
    entry.assertionID = "0x1";
    entry.timeHeld = text->keep(fields.timeHeld);
    entry.rawType = text->keep(fields.type);
    entry.namedReason = kept(fields.namedReason);
    entry.extras = kept(fields.extras);
    return pmsetrows::rowOf(entry, text);
}

inline AssertionsSnapshot makeSnapshot(const std::vector<AssertionFields>& rows,
                                       Timestamp capturedAt = thursdayMorning()) {
    AssertionsSnapshot snapshot;
    snapshot.words = &macWords();
    snapshot.capturedAt = capturedAt;
    for (const auto& fields : rows) snapshot.assertions.push_back(makeAssertion(fields));
    pmsetrows::listUnderKinds(snapshot.assertions);
    return snapshot;
}

}  // namespace lullwick::testing
