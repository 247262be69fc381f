#include "reports/SummaryRules.h"

#include <charconv>
#include <string>
#include <vector>

#include "base/Text.h"
#include "reports/ReportTexts.h"

namespace lullwick::summary {

namespace {

bool isBlocked(const AssertionsSnapshot& snapshot, SleepKind kind) {
    return snapshot.isBlocked(kind);
}

}  // namespace

Headline headline(const AssertionsSnapshot& snapshot) {
    std::vector<std::string> blocked;
    for (SleepKind kind : allSleepKinds) {
        if (isBlocked(snapshot, kind)) blocked.push_back(text::lowercased(kindTitle(kind)));
    }
    const PlatformTexts& texts = snapshot.words->texts;
    const bool incomplete = !snapshot.unseen.empty();
    const std::string unseen = text::join(snapshot.unseen, ", ");
    // Only a platform whose readings can miss a source has the sentences that say so.
    if (blocked.empty()) {
        const bool blind = !snapshot.blindSpots.empty();
        std::string text;
        if (incomplete && texts.headlineClearUnseen) {
            text = text::filled(*texts.headlineClearUnseen, {{"sources", unseen}});
        } else if (blind && texts.headlineClearListed) {
            text = *texts.headlineClearListed;
        } else {
            text = texts.headlineClear;
        }
        // Finding nothing where the sources can't look is no all-clear either.
        if (blind && texts.blindSpotsSentence) {
            text += " " + text::filled(*texts.blindSpotsSentence, {{"spots", text::join(snapshot.blindSpots, ", ")}});
        }
        return {false, incomplete, std::move(text)};
    }
    std::string text = text::filled(reporttexts::kCurrentlyBlocking, {{"kinds", text::join(blocked, ", ")}});
    if (incomplete && texts.unseenSentence) text += " " + text::filled(*texts.unseenSentence, {{"sources", unseen}});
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
    return {text::filled(reporttexts::kHeld, {{"duration", prettyDuration(timeHeld)}}),
            "How long this assertion has been held, since the moment the process created it."};
}

namespace {

void appendNumber(std::string& out, std::int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// A number's digits, kept on the stack: a row's line needs no string for them.
class Digits {
public:
    explicit Digits(std::int64_t value)
        : m_size(static_cast<std::size_t>(std::to_chars(m_digits, m_digits + sizeof m_digits, value).ptr - m_digits)) {}
    std::string_view view() const { return {m_digits, m_size}; }

private:
    char m_digits[24];
    std::size_t m_size;
};

template <typename Append>
std::string made(Append&& append) {
    std::string out;
    append(out);
    return out;
}

}  // namespace

RowLookup lookUp(const Assertion& assertion, const ResolvedNames& names, const Words& words) {
    RowLookup lookup;
    lookup.createdForPID = assertion.createdForPID;
    if (!lookup.createdForPID) return lookup;
    if (const auto it = names.find(*lookup.createdForPID); it != names.end()) {
        lookup.createdForName = &it->second;
        lookup.createdForInfo = words.behaviour->catalogueEntry(it->second);
    }
    return lookup;
}

std::string reasonText(const Assertion& assertion) { return std::string(assertion.title()); }

std::optional<std::string> createdForName(const Assertion& assertion, const ResolvedNames& names) {
    if (!assertion.createdForPID) return std::nullopt;
    const auto it = names.find(*assertion.createdForPID);
    if (it == names.end()) return std::nullopt;
    return it->second;
}

void appendRowTitle(std::string& out, const Assertion& assertion, const RowLookup& lookup) {
    out += lookup.createdForInfo ? std::string_view(lookup.createdForInfo->headline) : assertion.title();
}

std::string rowTitle(const Assertion& assertion, const RowLookup& lookup) {
    return made([&](std::string& out) { appendRowTitle(out, assertion, lookup); });
}

std::string rowTitle(const Assertion& assertion, const ResolvedNames& names, const Words& words) {
    return rowTitle(assertion, lookUp(assertion, names, words));
}

void appendProcessLine(std::string& out, const Assertion& assertion) {
    text::appendShown(out, assertion.processName());
    if (assertion.pid) {
        out += " (pid ";
        appendNumber(out, *assertion.pid);
        out += ')';
    }
    out += assertion.activity();
}

std::string processLine(const Assertion& assertion) {
    return made([&](std::string& out) { appendProcessLine(out, assertion); });
}

bool appendCreatedForLine(std::string& out, const Assertion& assertion, const RowLookup& lookup) {
    if (!lookup.createdForPID) {
        if (!assertion.note()) return false;
        out += *assertion.note();
        return true;
    }
    const Digits pid(*lookup.createdForPID);
    if (lookup.createdForName) {
        text::appendFilled(out, reporttexts::kCreatedFor,
                           {{"name", text::shown(*lookup.createdForName)}, {"pid", pid.view()}});
    } else {
        text::appendFilled(out, reporttexts::kCreatedForPid, {{"pid", pid.view()}});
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
    if (lookup.createdForInfo) {
        if (lookup.createdForInfo->explanation != assertion.title()) return lookup.createdForInfo->explanation;
        return std::nullopt;
    }
    const std::optional<std::string_view> explanation = assertion.explanation();
    if (!explanation || *explanation == assertion.title()) return std::nullopt;
    return std::string(*explanation);
}

std::optional<std::string> rowExplanation(const Assertion& assertion, const ResolvedNames& names, const Words& words) {
    return rowExplanation(assertion, lookUp(assertion, names, words));
}

std::optional<std::string> rowCallToAction(const Assertion& assertion, const RowLookup& lookup) {
    if (lookup.createdForInfo && lookup.createdForInfo->callToAction) return lookup.createdForInfo->callToAction;
    if (const auto action = assertion.callToAction()) return std::string(*action);
    return std::nullopt;
}

std::optional<std::string> rowCallToAction(const Assertion& assertion, const ResolvedNames& names, const Words& words) {
    return rowCallToAction(assertion, lookUp(assertion, names, words));
}

}  // namespace lullwick::summary
