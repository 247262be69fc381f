#include "base/DateFormat.h"

#include <memory>

#include <unicode/datefmt.h>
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

}  // namespace lullwick
