#pragma once

#include <string>
#include <string_view>

// Letter case through ICU: lower-casing, and the case-insensitive order names sort by.
namespace lullwick::text {

// Unicode full lower-case mapping with no locale (ICU root).
std::string lowercased(std::string_view s);

// Localized case-insensitive comparison (<0, 0, >0). An empty locale id means the
// user's default locale.
int localizedCaseInsensitiveCompare(std::string_view a, std::string_view b,
                                    const std::string& localeId = {});

}  // namespace lullwick::text
