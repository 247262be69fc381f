#include "mac/PMSetRows.h"

#include <charconv>
#include <string>
#include <unordered_set>

#include "base/Text.h"
#include "mac/AssertionKind.h"
#include "mac/ProcessCatalog.h"

namespace lullwick::pmsetrows {

namespace {

constexpr std::string_view kCreatedForMarker = "Created for PID:";
constexpr std::string_view kLocalizedMarker = "Localized=";

bool isCreatedForTrimmed(char32_t c) { return c == U'.' || c == U',' || text::isWhiteSpace(c); }

// The reason the entry's own fields give, where the catalogue has no headline for it:
// a friendly localized reason, else a friendly name, else what its type does.
std::string_view ownReason(const Entry& entry, std::string_view description) {
    const std::optional<std::string_view> candidate = localizedReason(entry.extras);
    const std::optional<std::string_view> named = entry.namedReason;
    if (!candidate && named && !named->empty()) {
        if (looksLikeFriendlyReason(*named)) return *named;
    } else if (candidate && looksLikeFriendlyReason(*candidate)) {
        return *candidate;
    }
    return description;
}

void appendNumber(std::string& out, std::int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

}  // namespace

Assertion rowOf(const Entry& entry, const std::shared_ptr<KeptText>& text) {
    const AssertionKind kind(entry.rawType);
    // A named case's description lives in the type table; only `other` makes its own.
    std::string_view description = kind.tableDescription();
    if (kind.is(AssertionKind::Case::other)) description = text->keep(kind.humanDescription());

    Assertion::Fields fields;
    fields.processName = entry.processName;
    fields.assertionID = entry.assertionID;
    fields.timeHeld = entry.timeHeld;
    fields.type = entry.rawType;
    fields.namedReason = entry.namedReason;
    fields.extras = entry.extras;

    const ProcessInfo* info = ProcessCatalog::find(entry.processName);
    fields.title = info ? std::string_view(info->headline) : ownReason(entry, description);
    std::string rest = " (pid ";
    appendNumber(rest, entry.pid);
    rest += ")—";
    rest += description;
    fields.processLineRest = text->keep(std::move(rest));
    if (info) fields.explanation = info->explanation;
    if (info && info->callToAction) fields.callToAction = *info->callToAction;

    Assertion row(text, fields);
    row.id = Uuid::random();
    row.pid = entry.pid;
    row.createdForPID = createdForPID(entry.extras);
    row.blocks = kind.blocked();
    row.listedUnder = row.blocks;
    return row;
}

void listUnderKinds(std::vector<Assertion>& rows) {
    std::unordered_set<Pid> preventsAllSleep;
    for (const Assertion& row : rows) {
        if (row.pid && AssertionKind(row.type()).preventsAllSleep()) preventsAllSleep.insert(*row.pid);
    }
    for (Assertion& row : rows) {
        row.listedUnder = row.blocks;
        if (row.pid && preventsAllSleep.count(*row.pid) != 0 && AssertionKind(row.type()).preventsIdleSleepOnly()) {
            row.listedUnder = {};
        }
    }
}

std::optional<Pid> createdForPID(std::optional<std::string_view> extras) {
    if (!extras) return std::nullopt;
    const std::string_view all = *extras;
    // From marker to marker: a line whose first marker gives no number passes the
    // question on to the lines after it.
    std::size_t from = 0;
    while (true) {
        const std::size_t at = all.find(kCreatedForMarker, from);
        if (at == std::string_view::npos) return std::nullopt;
        const std::size_t start = at + kCreatedForMarker.size();
        const std::size_t lineEnd = all.find('\n', start);
        const std::string_view number =
            text::trim(all.substr(start, lineEnd == std::string_view::npos ? lineEnd : lineEnd - start),
                       isCreatedForTrimmed);
        if (!number.empty()) {
            if (auto value = text::parseInt64(number)) return *value;
        }
        if (lineEnd == std::string_view::npos) return std::nullopt;
        from = lineEnd + 1;
    }
}

std::optional<std::string_view> localizedReason(std::optional<std::string_view> extras) {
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

bool looksLikeFriendlyReason(std::string_view reason) {
    if (reason.find(' ') != std::string_view::npos) return true;
    std::size_t dots = 0;
    for (char c : reason) {
        if (c == '.') ++dots;
    }
    return dots < 2;
}

}  // namespace lullwick::pmsetrows
