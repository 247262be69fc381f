#include "base/DateFormat.h"

#include <gtest/gtest.h>

namespace lullwick {
namespace {

using namespace std::chrono;

Timestamp utc(year_month_day day, hours h, minutes m, seconds s) {
    return Timestamp{sys_days{day} + h + m + s};
}

struct DateCase {
    std::string zone;
    Timestamp t;
    std::string complete;
    std::string time;
};

TEST(DateFormat, PinnedUsEnglishInFixedZones) {
    // ICU writes a narrow no-break space (U+202F) before AM and PM.
    const std::vector<DateCase> cases = {
        {"America/New_York", utc(2026y / December / 17, 15h, 2min, 46s),
         "Thursday, December 17, 2026 at 10:02:46\u202FAM", "10:02:46\u202FAM"},
        {"Europe/Berlin", utc(2026y / December / 17, 9h, 2min, 46s),
         "Thursday, December 17, 2026 at 10:02:46\u202FAM", "10:02:46\u202FAM"},
        // Summer time, afternoon.
        {"America/New_York", utc(2026y / July / 4, 16h, 0min, 0s),
         "Saturday, July 4, 2026 at 12:00:00\u202FPM", "12:00:00\u202FPM"},
        // The local date differs from the UTC date.
        {"Europe/Berlin", utc(2026y / December / 31, 23h, 0min, 5s),
         "Friday, January 1, 2027 at 12:00:05\u202FAM", "12:00:05\u202FAM"},
        {"UTC", utc(2026y / December / 31, 23h, 0min, 5s),
         "Thursday, December 31, 2026 at 11:00:05\u202FPM", "11:00:05\u202FPM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.complete);
        const LocaleSettings settings{"en_US", c.zone};
        EXPECT_EQ(formatCompleteDateStandardTime(c.t, settings), c.complete);
        EXPECT_EQ(formatStandardTime(c.t, settings), c.time);
    }
}

TEST(DateFormat, FollowsTheLocale) {
    const LocaleSettings german{"de_DE", "Europe/Berlin"};
    const Timestamp t = utc(2026y / December / 17, 9h, 2min, 46s);
    EXPECT_EQ(formatCompleteDateStandardTime(t, german), "Donnerstag, 17. Dezember 2026 um 10:02:46");
    EXPECT_EQ(formatStandardTime(t, german), "10:02:46");
}

TEST(DateFormat, DefaultsGiveTextAndSecondsAreNotRounded) {
    const Timestamp t = utc(2026y / December / 17, 15h, 2min, 46s) + 999ms;
    EXPECT_FALSE(formatCompleteDateStandardTime(t).empty());
    EXPECT_FALSE(formatStandardTime(t).empty());
    EXPECT_EQ(formatStandardTime(t, {"en_US", "America/New_York"}), "10:02:46\u202FAM");
}

TEST(DateFormat, Iso8601WithTheZonesOffset) {
    struct Case {
        std::string zone;
        Timestamp t;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"UTC", utc(2026y / December / 17, 10h, 2min, 46s), "2026-12-17T10:02:46+00:00"},
        {"Europe/Berlin", utc(2026y / December / 17, 10h, 2min, 46s), "2026-12-17T11:02:46+01:00"},
        // Summer time, and a local date a day behind UTC's.
        {"America/New_York", utc(2026y / July / 5, 2h, 0min, 5s), "2026-07-04T22:00:05-04:00"},
        {"Asia/Kolkata", utc(2026y / December / 31, 23h, 0min, 0s), "2027-01-01T04:30:00+05:30"},
        // The fraction is dropped, never rounded up into the next second.
        {"UTC", utc(2026y / December / 17, 10h, 2min, 46s) + 999ms, "2026-12-17T10:02:46+00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // The locale does not reach the digits or the separators.
        EXPECT_EQ(formatIso8601(c.t, {"ar_EG", c.zone}), c.expected);
        EXPECT_EQ(formatIso8601(c.t, {"", c.zone}), c.expected);
        // Read back, each is the same moment (whole seconds).
        EXPECT_EQ(parseIso8601(c.expected), std::chrono::floor<std::chrono::seconds>(c.t));
    }
}

TEST(DateFormat, Iso8601ReadsOnlyWhatItWrites) {
    EXPECT_EQ(parseIso8601("2026-12-17T10:02:46Z"), utc(2026y / December / 17, 10h, 2min, 46s));
    for (const char* text : {"", "2026-12-17", "2026-12-17 10:02:46+00:00", "2026-13-01T00:00:00Z",
                             "2026-02-30T00:00:00Z", "2026-12-17T24:00:00Z", "2026-12-17T10:02:46+0100",
                             "2026-12-17T10:02:46+01:00x", "２０２６-12-17T10:02:46Z",
                             // Past what the clock can count: refused, not wrapped round.
                             "4052-12-17T10:02:46+00:00", "1600-01-01T00:00:00Z",
                             // An offset no clock has.
                             "2026-12-17T10:02:46+99:99", "2026-12-17T10:02:46+24:00", "2026-12-17T10:02:46-05:60"}) {
        EXPECT_EQ(parseIso8601(text), std::nullopt) << text;
    }
    // Any year the clock holds is a time, the years before 1970 and after 2200 too.
    EXPECT_EQ(parseIso8601("1969-07-20T20:17:40Z"), utc(1969y / July / 20, 20h, 17min, 40s));
    EXPECT_EQ(parseIso8601("2250-01-01T00:00:00-14:00"), utc(2250y / January / 1, 14h, 0min, 0s));
}

// The short forms of a story's lines follow the locale's clock, 12 or 24 hours, and the
// formatter kept between calls follows a change of locale or zone.
TEST(DateFormat, WeekdayTimeFollowsLocaleAndZone) {
    const Timestamp t = utc(2026y / December / 17, 23h, 5min, 42s);
    EXPECT_EQ(formatWeekdayTime(t, {"en_US", "UTC"}), "Thu 11:05\u202fPM");
    EXPECT_EQ(formatWeekdayTime(t, {"de_DE", "UTC"}), "Do., 23:05");
    EXPECT_EQ(formatWeekdayTime(t, {"en_US", "Europe/Berlin"}), "Fri 12:05\u202fAM");
    EXPECT_EQ(formatWeekdayTime(t, {"en_US", "UTC"}), "Thu 11:05\u202fPM");
    EXPECT_EQ(formatFullDateShortTime(t, {"en_US", "UTC"}), "Thursday, December 17, 2026 at 11:05\u202fPM");
}

// --since and --until: two forms, read in the zone given, nothing else.
TEST(DateFormat, LocalDateTimeReadsItsTwoFormsInTheZone) {
    EXPECT_EQ(parseLocalDateTime("2026-12-17 23:05", {"", "UTC"}), utc(2026y / December / 17, 23h, 5min, 0s));
    EXPECT_EQ(parseLocalDateTime("2026-12-17 23:05:42", {"", "Europe/Berlin"}), utc(2026y / December / 17, 22h, 5min, 42s));
    for (const char* text : {"", "2026-12-17", "2026-12-17T23:05", "2026-12-17 23:05:4", "2026-12-17 24:00",
                             "2026-02-30 10:00", "yesterday", "2026-12-17 23:05 ", "2026/12/17 23:05"}) {
        EXPECT_EQ(parseLocalDateTime(text, {"", "UTC"}), std::nullopt) << text;
    }
}

}  // namespace
}  // namespace lullwick
