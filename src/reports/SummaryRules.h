#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/Assertion.h"
#include "model/ProcessInfo.h"
#include "model/Words.h"
#include "base/Types.h"

// Wording and ordering rules shared by the Summary screen and its text report.
namespace lullwick::summary {

struct Headline {
    bool isBlocked = false;  // warning state when true, calm otherwise
    bool isIncomplete = false;  // some sources were not seen: no all-clear
    std::string text;
};

Headline headline(const AssertionsSnapshot& snapshot);
std::array<SleepKind, 3> orderedKinds(const AssertionsSnapshot& snapshot, bool showNonBlockedFirst);
std::string prettyDuration(std::string_view timeHeld);
// The held time in seconds, read the way prettyDuration reads it; absent when it does
// not have the three parts (some sources keep no held time at all).
std::optional<std::int64_t> heldSeconds(std::string_view timeHeld);

struct HeldDurationLabel {
    std::string text;      // "Held 5m 32s"
    std::string helpText;  // the badge's tooltip
};
HeldDurationLabel heldDurationLabel(std::string_view timeHeld);

// What a row's texts need from outside the record, looked up once per row: the process
// it was created for (number and resolved name) and that name's entry in the words'
// catalogue, which then speaks for the row.
struct RowLookup {
    std::optional<Pid> createdForPID;
    const std::string* createdForName = nullptr;  // in the ResolvedNames it was made from
    const ProcessInfo* createdForInfo = nullptr;
};
RowLookup lookUp(const Assertion& assertion, const ResolvedNames& names, const Words& words);

// Each text appended to `out`, so a long report is written without a string per piece.
void appendRowTitle(std::string& out, const Assertion& assertion, const RowLookup& lookup);
void appendProcessLine(std::string& out, const Assertion& assertion);
// The line under the process line: who the row was created for, else the row's note.
// False, appending nothing, when the row has no such line.
bool appendCreatedForLine(std::string& out, const Assertion& assertion, const RowLookup& lookup);

// The row's own title, as shown, whoever it was created for.
std::string reasonText(const Assertion& assertion);
std::optional<std::string> createdForName(const Assertion& assertion, const ResolvedNames& names);
std::string rowTitle(const Assertion& assertion, const RowLookup& lookup);
std::string rowTitle(const Assertion& assertion, const ResolvedNames& names, const Words& words);
std::string processLine(const Assertion& assertion);
std::optional<std::string> createdForLine(const Assertion& assertion, const RowLookup& lookup);
std::optional<std::string> createdForLine(const Assertion& assertion, const ResolvedNames& names, const Words& words);
// What the Summary screen says under a row's title, and its call to action: the
// created-for process's catalogue entry first, the row's own as the fallback. An
// explanation that only repeats the row's own title is left out.
std::optional<std::string> rowExplanation(const Assertion& assertion, const RowLookup& lookup);
std::optional<std::string> rowExplanation(const Assertion& assertion, const ResolvedNames& names, const Words& words);
std::optional<std::string> rowCallToAction(const Assertion& assertion, const RowLookup& lookup);
std::optional<std::string> rowCallToAction(const Assertion& assertion, const ResolvedNames& names, const Words& words);

}  // namespace lullwick::summary
