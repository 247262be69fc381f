#include "reports/SummaryRules.h"

#include <charconv>
#include <string>
#include <vector>

#include "base/Text.h"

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
    const bool incomplete = !snapshot.unseen.empty();
    const std::string unseen = text::join(snapshot.unseen, ", ") + ".";
    if (blocked.empty()) {
        if (incomplete) return {false, true, std::string(snapshot.words->headlineClearUnseen) + unseen};
        return {false, false, std::string(snapshot.words->headlineClear)};
    }
    std::string text = "Currently blocking: " + text::join(blocked, ", ") + ".";
    if (incomplete) text += " " + std::string(snapshot.words->unseenSentence) + unseen;
    return {true, incomplete, std::move(text)};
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

namespace {

// The value after "Localized=", as a slice of the extras: the report asks for it on
// every row.
std::optional<std::string_view> localizedReasonIn(std::optional<std::string_view> extras) {
    if (!extras) return std::nullopt;
    // The first marker lies on the first line that has one; only that line counts, even
    // when its value is blank.
    const std::size_t at = extras->find(kLocalizedMarker);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t start = at + kLocalizedMarker.size();
    const std::size_t lineEnd = extras->find('\n', start);
    const std::string_view value =
        text::trimWhiteSpace(extras->substr(start, lineEnd == std::string_view::npos ? lineEnd : lineEnd - start));
    if (value.empty()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::string> localizedReason(std::optional<std::string_view> extras) {
    if (const auto value = localizedReasonIn(extras)) return std::string(*value);
    return std::nullopt;
}

namespace {

// A kind's description; an unknown kind's is built on the type text as listed.
void appendKindDescription(std::string& out, const AssertionKind& kind) {
    if (!kind.is(AssertionKind::Case::other)) {
        kind.appendHumanDescription(out);
        return;
    }
    text::appendShown(out, kind.humanDescription());
}

// The reason as the row's own fields give it, for a row without a holder's title.
void appendReason(std::string& out, const Assertion& assertion, const ProcessInfo* holderInfo) {
    if (holderInfo) {
        out += holderInfo->headline;
        return;
    }
    const std::optional<std::string_view> candidate = localizedReasonIn(assertion.extras());
    const std::optional<std::string_view> named = assertion.namedReason();
    if (!candidate && named && !named->empty()) {
        if (looksLikeFriendlyReason(*named)) {
            text::appendShown(out, *named);
            return;
        }
    } else if (candidate && looksLikeFriendlyReason(*candidate)) {
        text::appendShown(out, *candidate);
        return;
    }
    appendKindDescription(out, assertion.kind);
}

void appendNumber(std::string& out, std::int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

template <typename Append>
std::string made(Append&& append) {
    std::string out;
    append(out);
    return out;
}

}  // namespace

RowLookup lookUp(const Assertion& assertion, const ResolvedNames& names, const Words& words) {
    RowLookup lookup;
    if (assertion.holder || !words.catalogue) return lookup;
    lookup.createdForPID = assertion.createdForPID();
    if (lookup.createdForPID) {
        if (const auto it = names.find(*lookup.createdForPID); it != names.end()) {
            lookup.createdForName = &it->second;
            lookup.createdForInfo = words.catalogue(it->second);
        }
    }
    lookup.holderInfo = words.catalogue(assertion.processName());
    return lookup;
}

std::string reasonText(const Assertion& assertion, const Words& words) {
    if (assertion.holder) return text::shown(assertion.holder->title);
    const ProcessInfo* holderInfo = words.catalogue ? words.catalogue(assertion.processName()) : nullptr;
    return made([&](std::string& out) { appendReason(out, assertion, holderInfo); });
}

std::optional<std::string> createdForName(const Assertion& assertion, const ResolvedNames& names) {
    const auto pid = assertion.createdForPID();
    if (!pid) return std::nullopt;
    const auto it = names.find(*pid);
    if (it == names.end()) return std::nullopt;
    return it->second;
}

void appendRowTitle(std::string& out, const Assertion& assertion, const RowLookup& lookup) {
    if (assertion.holder) {
        text::appendShown(out, assertion.holder->title);
    } else if (lookup.createdForInfo) {
        out += lookup.createdForInfo->headline;
    } else {
        appendReason(out, assertion, lookup.holderInfo);
    }
}

std::string rowTitle(const Assertion& assertion, const RowLookup& lookup) {
    return made([&](std::string& out) { appendRowTitle(out, assertion, lookup); });
}

std::string rowTitle(const Assertion& assertion, const ResolvedNames& names, const Words& words) {
    return rowTitle(assertion, lookUp(assertion, names, words));
}

void appendProcessLine(std::string& out, const Assertion& assertion) {
    text::appendShown(out, assertion.processName());
    if (assertion.holder) {
        text::appendShown(out, assertion.holder->processLineRest);
        return;
    }
    out += " (pid ";
    appendNumber(out, assertion.pid);
    out += ")—";
    appendKindDescription(out, assertion.kind);
}

std::string processLine(const Assertion& assertion) {
    return made([&](std::string& out) { appendProcessLine(out, assertion); });
}

bool appendCreatedForLine(std::string& out, const Assertion& assertion, const RowLookup& lookup) {
    // A filed row has no created-for process; its note (another user's lock) stands there.
    if (assertion.holder) {
        if (!assertion.holder->note) return false;
        text::appendShown(out, *assertion.holder->note);
        return true;
    }
    if (!lookup.createdForPID) return false;
    out += "Created for ";
    if (lookup.createdForName) {
        text::appendShown(out, *lookup.createdForName);
        out += " (pid ";
        appendNumber(out, *lookup.createdForPID);
        out += ')';
    } else {
        out += "pid ";
        appendNumber(out, *lookup.createdForPID);
    }
    return true;
}

std::optional<std::string> createdForLine(const Assertion& assertion, const RowLookup& lookup) {
    std::string out;
    if (!appendCreatedForLine(out, assertion, lookup)) return std::nullopt;
    return out;
}

std::optional<std::string> createdForLine(const Assertion& assertion, const ResolvedNames& names, const Words& words) {
    return createdForLine(assertion, lookUp(assertion, names, words));
}

std::optional<std::string> rowExplanation(const Assertion& assertion, const RowLookup& lookup) {
    if (assertion.holder) {
        const HolderFacts& holder = *assertion.holder;
        if (holder.explanation && *holder.explanation != holder.title) return holder.explanation;
        return std::nullopt;
    }
    const ProcessInfo* entry = lookup.createdForInfo ? lookup.createdForInfo : lookup.holderInfo;
    if (!entry) return std::nullopt;
    const std::string reason = made([&](std::string& out) { appendReason(out, assertion, lookup.holderInfo); });
    if (entry->explanation != reason) return entry->explanation;
    return std::nullopt;
}

std::optional<std::string> rowExplanation(const Assertion& assertion, const ResolvedNames& names, const Words& words) {
    return rowExplanation(assertion, lookUp(assertion, names, words));
}

std::optional<std::string> rowCallToAction(const Assertion& assertion, const RowLookup& lookup) {
    if (assertion.holder) return assertion.holder->callToAction;
    if (lookup.createdForInfo && lookup.createdForInfo->callToAction) return lookup.createdForInfo->callToAction;
    if (lookup.holderInfo && lookup.holderInfo->callToAction) return lookup.holderInfo->callToAction;
    return std::nullopt;
}

std::optional<std::string> rowCallToAction(const Assertion& assertion, const ResolvedNames& names, const Words& words) {
    return rowCallToAction(assertion, lookUp(assertion, names, words));
}

}  // namespace lullwick::summary
