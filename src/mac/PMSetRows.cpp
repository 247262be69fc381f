#include "mac/PMSetRows.h"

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

}  // namespace

static_assert(RowMaker::kNamedKinds == static_cast<std::size_t>(AssertionKind::Case::other),
              "one shared text per named case");

Assertion RowMaker::rowOf(const Entry& entry) {
    const AssertionKind kind(entry.rawType);
    // A named case's texts live in the type table; only `other` makes its own, from the
    // type the listing gave.
    std::string_view description = kind.tableDescription();
    const bool other = kind.is(AssertionKind::Case::other);
    if (other) description = m_text->keepShown(kind.humanDescription());

    const ProcessInfo* info = ProcessCatalog::find(entry.processName);
    // What the entry's process and type say is the same for every such entry.
    const RowTexts* texts = nullptr;
    const RowTexts** shared = other ? nullptr : &m_shared[info][static_cast<std::size_t>(kind.value())];
    if (shared && *shared) {
        texts = *shared;
    } else {
        RowTexts made;
        made.activity = other ? m_text->keepShown("\u2014" + kind.humanDescription()) : kind.activity();
        if (info) made.explanation = info->explanation;
        if (info && info->callToAction) made.callToAction = *info->callToAction;
        texts = m_text->keep(made);
        if (shared) *shared = texts;
    }

    Assertion::Fields fields;
    fields.processName = entry.processName;
    fields.assertionID = entry.assertionID;
    fields.timeHeld = entry.timeHeld;
    fields.type = entry.rawType;
    fields.namedReason = entry.namedReason;
    fields.extras = entry.extras;
    fields.title = info ? std::string_view(info->headline) : m_text->shownView(ownReason(entry, description));

    Assertion row(m_text, fields, texts);
    row.id = Uuid::random();
    row.pid = entry.pid;
    row.createdForPID = createdForPID(entry.extras);
    row.blocks = kind.blocked();
    row.listedUnder = row.blocks;
    return row;
}

Assertion rowOf(const Entry& entry, const std::shared_ptr<KeptText>& text) { return RowMaker(text).rowOf(entry); }

void listUnderKinds(std::vector<Assertion>& rows) {
    // Only the types that prevent all sleep keep every kind off, and only types that keep
    // idle sleep alone off can be the idle assertion: the type is read again for those.
    const SleepKinds idleOnly{SleepKind::idleSystem};
    std::unordered_set<Pid> preventsAllSleep;
    for (const Assertion& row : rows) {
        if (row.pid && row.blocks == SleepKinds::all() && AssertionKind(row.type()).preventsAllSleep()) {
            preventsAllSleep.insert(*row.pid);
        }
    }
    for (Assertion& row : rows) {
        row.listedUnder = row.blocks;
        if (preventsAllSleep.empty() || !row.pid || row.blocks != idleOnly) continue;
        if (preventsAllSleep.count(*row.pid) != 0 && AssertionKind(row.type()).preventsIdleSleepOnly()) {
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
