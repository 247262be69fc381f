#include "base/LetterCase.h"

#include <map>
#include <memory>

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/coll.h>
#include <unicode/locid.h>

namespace lullwick::text {

std::string lowercased(std::string_view s) {
    std::string lower;
    icu::StringByteSink<std::string> sink(&lower, static_cast<int32_t>(s.size()));
    UErrorCode status = U_ZERO_ERROR;
    // "" is the root locale: no Turkish or Lithuanian special cases.
    icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(s.data(), static_cast<int32_t>(s.size())),
                              sink, nullptr, status);
    if (U_FAILURE(status)) {
        return std::string(s);
    }
    return lower;
}

namespace {

// Opening a collator is costly and sorting compares often; each thread keeps its own,
// since a Collator must not be used from two threads at once.
icu::Collator* collatorFor(const std::string& localeId) {
    thread_local std::map<std::string, std::unique_ptr<icu::Collator>> collators;
    auto it = collators.find(localeId);
    if (it != collators.end()) {
        return it->second.get();
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale =
        localeId.empty() ? icu::Locale::getDefault() : icu::Locale(localeId.c_str());
    // The C and POSIX locales come through as en_US_POSIX, whose collation orders by
    // code point with capitals first; that would make this comparison case-sensitive.
    if (std::string_view(locale.getVariant()) == "POSIX") {
        locale = icu::Locale::getRoot();
    }
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !collator) {
        collator.reset();
    } else {
        // Secondary strength: letters and accents count, case does not.
        collator->setStrength(icu::Collator::SECONDARY);
    }
    auto* raw = collator.get();
    collators.emplace(localeId, std::move(collator));
    return raw;
}

int sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

int localizedCaseInsensitiveCompare(std::string_view a, std::string_view b,
                                    const std::string& localeId) {
    if (icu::Collator* collator = collatorFor(localeId)) {
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult result = collator->compareUTF8(
            icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
            icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
        if (U_SUCCESS(status)) {
            return static_cast<int>(result);
        }
    }
    // Without a collator, fall back to comparing the lower-cased bytes.
    return sign(lowercased(a).compare(lowercased(b)));
}

}  // namespace lullwick::text
