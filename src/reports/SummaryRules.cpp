#include "reports/SummaryRules.h"

#include <string>
#include <vector>

#include "assertions/ProcessCatalog.h"
#include "linuxdesktop/LinuxWords.h"
#include "platform/Text.h"

namespace lullwick::summary {

namespace {

bool isBlocked(const AssertionsSnapshot& snapshot, SleepKind kind) {
    return snapshot.isBlocked(kind);
}

constexpr std::string_view kLocalizedMarker = "Localized=";

}  // namespace

Headline headline(const AssertionsSnapshot& snapshot) {
    std::vector<std::string> blocked;
    for (SleepKind kind : allSleepKinds) {
        if (isBlocked(snapshot, kind)) blocked.push_back(text::lowercased(rawValue(kind)));
    }
    if (blocked.empty()) {
        if (snapshot.origin == ReadingOrigin::linuxDesktop) {
            return {false, std::string(linuxwords::kHeadlineClear)};
        }
        return {false, "Nothing is preventing your Mac from sleeping."};
    }
    return {true, "Currently blocking: " + text::join(blocked, ", ") + "."};
}

std::array<SleepKind, 3> orderedKinds(const AssertionsSnapshot& snapshot, bool showNonBlockedFirst) {
    std::vector<SleepKind> blocked;
    std::vector<SleepKind> clear;
    for (SleepKind kind : allSleepKinds) {
        (isBlocked(snapshot, kind) ? blocked : clear).push_back(kind);
    }
    const auto& first = showNonBlockedFirst ? clear : blocked;
    const auto& second = showNonBlockedFirst ? blocked : clear;
    std::array<SleepKind, 3> result{};
    std::size_t i = 0;
    for (SleepKind kind : first) result[i++] = kind;
    for (SleepKind kind : second) result[i++] = kind;
    return result;
}

namespace {

// Hours, minutes and seconds of "HH:MM:SS"; pieces that are not numbers are skipped.
std::optional<std::array<std::int64_t, 3>> heldParts(std::string_view timeHeld) {
    std::vector<std::int64_t> values;
    for (std::string_view piece : text::split(timeHeld, ":")) {
        if (piece.empty()) continue;
        if (auto value = text::parseInt64(piece)) values.push_back(*value);
    }
    if (values.size() != 3) return std::nullopt;
    return std::array<std::int64_t, 3>{values[0], values[1], values[2]};
}

}  // namespace

std::optional<std::int64_t> heldSeconds(std::string_view timeHeld) {
    const auto parts = heldParts(timeHeld);
    if (!parts) return std::nullopt;
    return (*parts)[0] * 3600 + (*parts)[1] * 60 + (*parts)[2];
}

std::string prettyDuration(std::string_view timeHeld) {
    const auto parts = heldParts(timeHeld);
    if (!parts) return std::string(timeHeld);
    const std::int64_t hours = (*parts)[0];
    const std::int64_t minutes = (*parts)[1];
    const std::int64_t seconds = (*parts)[2];
    if (hours > 0) return std::to_string(hours) + "h " + std::to_string(minutes) + "m";
    if (minutes > 0) return std::to_string(minutes) + "m " + std::to_string(seconds) + "s";
    return std::to_string(seconds) + "s";
}

HeldDurationLabel heldDurationLabel(std::string_view timeHeld) {
    return {"Held " + prettyDuration(timeHeld),
            "How long this assertion has been held, since the moment the process created it."};
}

bool looksLikeFriendlyReason(std::string_view reason) {
    if (reason.find(' ') != std::string_view::npos) return true;
    std::size_t dots = 0;
    for (char c : reason) {
        if (c == '.') ++dots;
    }
    return dots < 2;
}

std::optional<std::string> localizedReason(std::optional<std::string_view> extras) {
    if (!extras) return std::nullopt;
    for (std::string_view line : text::splitLines(*extras)) {
        const auto at = line.find(kLocalizedMarker);
        if (at == std::string_view::npos) continue;
        // Only the first line with the marker counts, even when its value is blank.
        const std::string_view value = text::trimWhiteSpace(line.substr(at + kLocalizedMarker.size()));
        if (value.empty()) return std::nullopt;
        return std::string(value);
    }
    return std::nullopt;
}

std::string reasonText(const Assertion& assertion) {
    if (assertion.holder) return assertion.holder->title;
    if (auto info = ProcessCatalog::info(assertion.processName())) return info->headline;
    std::optional<std::string> candidate = localizedReason(assertion.extras());
    const std::optional<std::string_view> named = assertion.namedReason();
    if (!candidate && named && !named->empty()) candidate.emplace(*named);
    if (candidate && looksLikeFriendlyReason(*candidate)) return *candidate;
    return assertion.kind.humanDescription();
}

std::optional<std::string> createdForName(const Assertion& assertion, const ResolvedNames& names) {
    const auto pid = assertion.createdForPID();
    if (!pid) return std::nullopt;
    const auto it = names.find(*pid);
    if (it == names.end()) return std::nullopt;
    return it->second;
}

std::string rowTitle(const Assertion& assertion, const ResolvedNames& names) {
    if (assertion.holder) return assertion.holder->title;
    if (auto name = createdForName(assertion, names)) {
        if (auto info = ProcessCatalog::info(*name)) return info->headline;
    }
    return reasonText(assertion);
}

std::string processLine(const Assertion& assertion) {
    if (assertion.holder) return std::string(assertion.processName()) + assertion.holder->processLineRest;
    return std::string(assertion.processName()) + " (pid " + std::to_string(assertion.pid) + ")—" +
           assertion.kind.humanDescription();
}

std::optional<std::string> createdForLine(const Assertion& assertion, const ResolvedNames& names) {
    // A Linux row has no created-for process; its note (another user's lock) stands there.
    if (assertion.holder) return assertion.holder->note;
    const auto pid = assertion.createdForPID();
    if (!pid) return std::nullopt;
    if (auto name = createdForName(assertion, names)) {
        return "Created for " + *name + " (pid " + std::to_string(*pid) + ")";
    }
    return "Created for pid " + std::to_string(*pid);
}

namespace {

struct CatalogueEntries {
    std::optional<ProcessInfo> createdFor;
    std::optional<ProcessInfo> holder;
};

CatalogueEntries catalogueEntries(const Assertion& assertion, const ResolvedNames& names) {
    CatalogueEntries entries;
    if (const std::optional<std::string> name = createdForName(assertion, names)) {
        entries.createdFor = ProcessCatalog::info(*name);
    }
    entries.holder = ProcessCatalog::info(assertion.processName());
    return entries;
}

}  // namespace

std::optional<std::string> rowExplanation(const Assertion& assertion, const ResolvedNames& names) {
    if (assertion.holder) {
        const HolderFacts& holder = *assertion.holder;
        if (holder.explanation && *holder.explanation != holder.title) return holder.explanation;
        return std::nullopt;
    }
    const CatalogueEntries entries = catalogueEntries(assertion, names);
    std::optional<std::string> explanation;
    if (entries.createdFor) {
        explanation = entries.createdFor->explanation;
    } else if (entries.holder) {
        explanation = entries.holder->explanation;
    }
    if (explanation && *explanation != reasonText(assertion)) return explanation;
    return std::nullopt;
}

std::optional<std::string> rowCallToAction(const Assertion& assertion, const ResolvedNames& names) {
    if (assertion.holder) return assertion.holder->callToAction;
    const CatalogueEntries entries = catalogueEntries(assertion, names);
    if (entries.createdFor && entries.createdFor->callToAction) return entries.createdFor->callToAction;
    if (entries.holder && entries.holder->callToAction) return entries.holder->callToAction;
    return std::nullopt;
}

}  // namespace lullwick::summary
