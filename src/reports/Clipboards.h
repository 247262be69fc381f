#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model/Assertion.h"
#include "base/DateFormat.h"
#include "base/Types.h"
#include "model/RestartTypes.h"

// The plain-text form of each tab, exactly what Copy puts on the clipboard.
namespace lullwick {

// Receives a report piece by piece, so a big one can be written out without being held.
using TextSink = std::function<void(std::string_view)>;

namespace SummaryClipboard {
std::string text(const std::optional<AssertionsSnapshot>& snapshot, const ResolvedNames& resolvedNames,
                 const LocaleSettings& locale = {});
// The same text as `text` gives for this snapshot, in pieces.
void write(const AssertionsSnapshot& snapshot, const ResolvedNames& resolvedNames, const LocaleSettings& locale,
           const TextSink& sink);
}

namespace RestartClipboard {
std::string text(const std::optional<RestartAnalysis>& analysis, const LocaleSettings& locale = {});
}

namespace DetailsClipboard {
// `words` name the blocks of a reading that brings none of its own, and of a missing one.
std::string text(const std::optional<AssertionsSnapshot>& snapshot, std::string_view settingsRaw, const Words& words);
// The same text in pieces; a null snapshot is a missing one.
void write(const AssertionsSnapshot* snapshot, std::string_view settingsRaw, const Words& words, const TextSink& sink);
}

}  // namespace lullwick
