#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "model/Assertion.h"
#include "base/DateFormat.h"
#include "mac/MacWords.h"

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

inline Assertion makeAssertion(const AssertionFields& fields) {
    Assertion a;
    a.id = Uuid::random();
    a.pid = fields.pid;
    a.setProcessName(fields.processName);
    a.setAssertionID("0x1");
    a.setTimeHeld(fields.timeHeld);
    a.kind = AssertionKind(fields.type);
    a.setNamedReason(fields.namedReason);
    a.setExtras(fields.extras);
    return a;
}

inline AssertionsSnapshot makeSnapshot(const std::vector<AssertionFields>& rows,
                                       Timestamp capturedAt = thursdayMorning()) {
    AssertionsSnapshot snapshot;
    snapshot.words = &macWords();
    snapshot.capturedAt = capturedAt;
    for (const auto& fields : rows) snapshot.assertions.push_back(makeAssertion(fields));
    return snapshot;
}

}  // namespace lullwick::testing
