#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/Types.h"

namespace lullwick {

// Which locale and time zone a date is written for. Empty fields mean the user's
// own; tests pin both so their expectations hold on any machine.
struct LocaleSettings {
    std::string localeId;    // ICU locale id such as "en_US"
    std::string timeZoneId;  // Olson id such as "Europe/Berlin"
};

// Full date with weekday and month name, then the time with seconds:
// "Thursday, December 17, 2026 at 10:02:46 AM" in US English.
std::string formatCompleteDateStandardTime(Timestamp t, const LocaleSettings& settings = {});
// The time of day with seconds and no date: "10:02:46 AM" in US English.
std::string formatStandardTime(Timestamp t, const LocaleSettings& settings = {});
// The weekday and the time of day without seconds, for a line of a span's story:
// "Wed 11:10 PM" in US English.
std::string formatWeekdayTime(Timestamp t, const LocaleSettings& settings = {});
// The date and the time without seconds, for where a span begins and ends:
// "Wednesday, December 16, 2026 at 11:10 PM" in US English.
std::string formatFullDateShortTime(Timestamp t, const LocaleSettings& settings = {});
// "YYYY-MM-DD HH:MM" or "YYYY-MM-DD HH:MM:SS", read as a time in the zone of `settings`
// (empty: the user's own); absent for any other text.
std::optional<Timestamp> parseLocalDateTime(std::string_view text, const LocaleSettings& settings = {});
// ISO 8601 to the second with the zone's offset, for what scripts read:
// "2026-12-17T11:02:46+01:00". Only the zone of `settings` counts; the digits are
// always ASCII whatever the user's locale.
std::string formatIso8601(Timestamp t, const LocaleSettings& settings = {});
// What formatIso8601 writes, read back: "2026-12-17T11:02:46+01:00" (or "…Z"); absent
// for any other text.
std::optional<Timestamp> parseIso8601(std::string_view text);

}  // namespace lullwick
