#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/Assertion.h"
#include "base/DateFormat.h"
#include "base/Types.h"
#include "model/RestartTypes.h"
#include "reports/WatchChanges.h"

// The three reports as one JSON document each, for scripts: the same readings and the
// same texts as the plain-text reports and the window, with the raw values beside them.
// docs/json.md describes every field; docs/lullwick-report.schema.json checks them.
namespace lullwick::jsonreports {

// Raised whenever a field changes meaning or goes away; new fields leave it as it is.
inline constexpr int kSchemaVersion = 1;

// `source` names where the reading came from: the words' live source name, or a saved
// file's name.
// Times are written in the zone of `zone` (empty: the user's own).
std::string summary(const AssertionsSnapshot& snapshot, const ResolvedNames& resolvedNames,
                    std::string_view source, const LocaleSettings& zone = {});
std::string details(const AssertionsSnapshot& snapshot, std::string_view settingsRaw, std::string_view source,
                    const LocaleSettings& zone = {});
std::string restart(const RestartAnalysis& analysis, const LocaleSettings& zone = {});
// One line of `lullwick-report watch --format json`: the Summary document of a reading on
// one line, with "event" ("reading" for the first, "changed" after) and the rows
// "added" and "released" since the reading before. Names are not looked up.
std::string watchEvent(const AssertionsSnapshot& snapshot, std::string_view event,
                       const watchchanges::Changes& changes, std::string_view source, const LocaleSettings& zone = {});

}  // namespace lullwick::jsonreports
