#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "assertions/Assertion.h"
#include "platform/DateFormat.h"
#include "platform/Types.h"
#include "restart/RestartTypes.h"

// The plain-text form of each tab, exactly what Copy puts on the clipboard.
namespace lullwick {

namespace SummaryClipboard {
std::string text(const std::optional<AssertionsSnapshot>& snapshot, const ResolvedNames& resolvedNames,
                 const LocaleSettings& locale = {});
}

namespace RestartClipboard {
std::string text(const std::optional<RestartAnalysis>& analysis, const LocaleSettings& locale = {});
}

namespace DetailsClipboard {
std::string text(const std::optional<AssertionsSnapshot>& snapshot, std::string_view settingsRaw);
}

}  // namespace lullwick
