#include "base/DateFormat.h"

#include <cstdint>
#include <memory>
#include <string>

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace lullwick {

namespace {

icu::Locale localeFor(const LocaleSettings& settings) {
    return settings.localeId.empty() ? icu::Locale::getDefault()
                                     : icu::Locale(settings.localeId.c_str());
}

std::string format(std::unique_ptr<icu::DateFormat> formatter, Timestamp t,
                   const LocaleSettings& settings) {
    if (!formatter) {
        return {};
    }
    if (!settings.timeZoneId.empty()) {
        formatter->adoptTimeZone(
            icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(settings.timeZoneId)));
    }
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    icu::UnicodeString text;
    formatter->format(static_cast<UDate>(millis), text);
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

}  // namespace

std::string formatCompleteDateStandardTime(Timestamp t, const LocaleSettings& settings) {
    std::unique_ptr<icu::DateFormat> formatter(icu::DateFormat::createDateTimeInstance(
        icu::DateFormat::kFull, icu::DateFormat::kMedium, localeFor(settings)));
    return format(std::move(formatter), t, settings);
}

std::string formatStandardTime(Timestamp t, const LocaleSettings& settings) {
    std::unique_ptr<icu::DateFormat> formatter(
        icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, localeFor(settings)));
    return format(std::move(formatter), t, settings);
}

std::string formatWeekdayTime(Timestamp t, const LocaleSettings& settings) {
    // Making the formatter is slow, and a story asks for hundreds of times in one locale
    // and zone: the formatter of the last ones asked for is kept, one per thread.
    thread_local std::string formatterKey;
    thread_local std::unique_ptr<icu::SimpleDateFormat> formatter;
    const icu::Locale locale = localeFor(settings);
    const std::string key = std::string(locale.getName()) + "\n" + settings.timeZoneId;
    if (!formatter || formatterKey != key) {
        formatter.reset();
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(locale, status));
        if (U_FAILURE(status)) return {};
        // "j" is the locale's own hour: 12 or 24 hours, as its people write the time.
        const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString("EEEjmm"), status);
        if (U_FAILURE(status)) return {};
        auto made = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
        if (U_FAILURE(status)) return {};
        if (!settings.timeZoneId.empty()) {
            made->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(settings.timeZoneId)));
        }
        formatter = std::move(made);
        formatterKey = key;
    }
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    icu::UnicodeString text;
    formatter->format(static_cast<UDate>(millis), text);
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

std::string formatFullDateShortTime(Timestamp t, const LocaleSettings& settings) {
    std::unique_ptr<icu::DateFormat> formatter(icu::DateFormat::createDateTimeInstance(
        icu::DateFormat::kFull, icu::DateFormat::kShort, localeFor(settings)));
    return format(std::move(formatter), t, settings);
}

std::optional<Timestamp> parseLocalDateTime(std::string_view text, const LocaleSettings& settings) {
    if (text.size() != 16 && text.size() != 19) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool separator = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
        const char expected = i == 4 || i == 7 ? '-' : i == 10 ? ' ' : ':';
        if (separator ? c != expected : (c < '0' || c > '9')) return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    const char* pattern = text.size() == 16 ? "yyyy-MM-dd HH:mm" : "yyyy-MM-dd HH:mm:ss";
    icu::SimpleDateFormat parser(icu::UnicodeString(pattern), icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status)) return std::nullopt;
    parser.setLenient(false);
    if (!settings.timeZoneId.empty()) {
        parser.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(settings.timeZoneId)));
    }
    const UDate millis = parser.parse(icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size()))), status);
    if (U_FAILURE(status)) return std::nullopt;
    return Timestamp(std::chrono::duration_cast<Timestamp::duration>(std::chrono::milliseconds(static_cast<std::int64_t>(millis))));
}

std::string formatIso8601(Timestamp t, const LocaleSettings& settings) {
    UErrorCode status = U_ZERO_ERROR;
    // "xxx" writes the offset as +hh:mm, also for UTC, where "XXX" would write "Z".
    auto formatter = std::make_unique<icu::SimpleDateFormat>(
        icu::UnicodeString("yyyy-MM-dd'T'HH:mm:ssxxx"), icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status)) return {};
    // Seconds, not milliseconds: the fraction would only be rounding noise to a reader.
    const Timestamp whole = std::chrono::floor<std::chrono::seconds>(t);
    return format(std::move(formatter), whole, LocaleSettings{"en_US_POSIX", settings.timeZoneId});
}

namespace {

// `count` ASCII digits at `at`, as a number; absent when any is not a digit.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
    if (at + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

std::optional<Timestamp> parseIso8601(std::string_view text) {
    // yyyy-MM-ddTHH:mm:ss then Z or ±hh:mm
    if (text.size() < 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':') {
        return std::nullopt;
    }
    const auto year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 60) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                                           std::chrono::day(static_cast<unsigned>(*day))};
    // The clock counts nanoseconds in 64 bits: from 1678 to 2262. Any whole year inside
    // it is a time; outside it there is none to hold.
    if (!date.ok() || *year < 1678 || *year > 2261) return std::nullopt;
    std::chrono::minutes offset{0};
    const std::string_view zone = text.substr(19);
    if (zone != "Z") {
        const auto zoneHours = digits(zone, 1, 2), zoneMinutes = digits(zone, 4, 2);
        if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':' || !zoneHours || !zoneMinutes ||
            *zoneHours > 23 || *zoneMinutes > 59) {
            return std::nullopt;
        }
        offset = std::chrono::hours(*zoneHours) + std::chrono::minutes(*zoneMinutes);
        if (zone[0] == '-') offset = -offset;
    }
    const auto local = std::chrono::sys_days(date) + std::chrono::hours(*hour) + std::chrono::minutes(*minute) +
                       std::chrono::seconds(*second);
    return std::chrono::time_point_cast<Timestamp::duration>(local - offset);
}

}  // namespace lullwick
