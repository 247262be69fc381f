/*
 * Formats a timestamp as text through ICU, in the locale and time zone of the given settings. Each
 * public function picks a date and time style, and the shared format helper applies the zone and
 * converts the result to UTF-8.
 */
#include "platform/DateFormat.h"

#include <memory>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace lullwick {

namespace {

icu::Locale localeFor(const LocaleSettings& settings) {
    return settings.localeId.empty() ? icu::Locale::getDefault()
                                     : icu::Locale(settings.localeId.c_str());
}

// Gives an empty string when ICU could not make a formatter. With no timeZoneId the formatter
// keeps ICU's default zone.
std::string format(std::unique_ptr<icu::DateFormat> formatter, Timestamp t,
                   const LocaleSettings& settings) {
    if (!formatter) {
        return {};
    }
    if (!settings.timeZoneId.empty()) {
        // The formatter takes ownership of the new zone, so nothing here deletes it.
        formatter->adoptTimeZone(
            icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(settings.timeZoneId)));
    }
    // UDate counts milliseconds since the epoch, so finer digits are cut: 1.2345 s becomes 1234.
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

}  // namespace lullwick
