#include "model/Assertion.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <utility>

#include "base/Text.h"

namespace lullwick {

std::string_view kindTitle(SleepKind kind) {
    switch (kind) {
        case SleepKind::idleSystem: return "Idle system sleep";
        case SleepKind::system: return "All system sleep";
        case SleepKind::display: return "Display sleep";
    }
    return {};
}

std::string_view kindKey(SleepKind kind) {
    switch (kind) {
        case SleepKind::idleSystem:
            return "idleSystem";
        case SleepKind::system:
            return "system";
        case SleepKind::display:
            return "display";
    }
    return "idleSystem";
}

std::optional<SleepKind> sleepKindFromTitle(std::string_view title) {
    for (SleepKind kind : allSleepKinds) {
        if (kindTitle(kind) == title) return kind;
    }
    return std::nullopt;
}

std::string_view KeptText::keepShown(std::string outside) {
    if (text::isShown(outside)) return keep(std::move(outside));
    return keep(text::shown(outside));
}

std::string_view KeptText::shownView(std::string_view outside) {
    if (text::isShown(outside)) return outside;
    return keep(text::shown(outside));
}

namespace {

using Fields = Assertion::Fields;

// Every text field of a record, for what treats them all alike.
constexpr std::string_view Fields::*kTexts[] = {
    &Fields::processName, &Fields::assertionID, &Fields::timeHeld, &Fields::type, &Fields::title,
};
constexpr std::optional<std::string_view> Fields::*kOptionalTexts[] = {&Fields::namedReason, &Fields::extras};
constexpr std::string_view RowTexts::*kRowTexts[] = {&RowTexts::source, &RowTexts::mode, &RowTexts::standsFor,
                                                     &RowTexts::activity};
constexpr std::optional<std::string_view> RowTexts::*kOptionalRowTexts[] = {
    &RowTexts::reasonLine, &RowTexts::note, &RowTexts::explanation, &RowTexts::callToAction};

}  // namespace

const RowTexts Assertion::kNoTexts{};

std::string_view Assertion::keep(std::string_view value) {
    if (!m_text || m_text.use_count() > 1) {
        // `value` may lie in the shared text, which the other records keep alive.
        auto own = std::make_shared<KeptText>();
        for (auto field : kTexts) m_fields.*field = own->keep(std::string(m_fields.*field));
        for (auto field : kOptionalTexts) {
            if (m_fields.*field) m_fields.*field = own->keep(std::string(*(m_fields.*field)));
        }
        RowTexts texts = *m_texts;
        for (auto field : kRowTexts) texts.*field = own->keep(std::string(texts.*field));
        for (auto field : kOptionalRowTexts) {
            if (texts.*field) texts.*field = own->keep(std::string(*(texts.*field)));
        }
        m_texts = own->keep(texts);
        m_text = std::move(own);
    }
    return m_text->keep(std::string(value));
}

void Assertion::set(std::optional<std::string_view> RowTexts::*field, std::optional<std::string_view> value) {
    // Kept first: the record may move to a text of its own, its texts with it.
    const std::string_view kept = keep(value.value_or(std::string_view()));
    RowTexts texts = *m_texts;
    texts.*field = value ? std::optional<std::string_view>(kept) : std::nullopt;
    m_texts = m_text->keep(texts);
}

std::string Assertion::processLineRest() const {
    std::string rest;
    if (pid) rest += " (pid " + std::to_string(*pid) + ")";
    rest += m_texts->activity;
    return rest;
}

bool Assertion::operator==(const Assertion& other) const {
    if (id != other.id || pid != other.pid || createdForPID != other.createdForPID || blocks != other.blocks ||
        listedUnder != other.listedUnder || expectedHelper != other.expectedHelper) {
        return false;
    }
    for (auto field : kTexts) {
        if (m_fields.*field != other.m_fields.*field) return false;
    }
    for (auto field : kOptionalTexts) {
        if (m_fields.*field != other.m_fields.*field) return false;
    }
    for (auto field : kRowTexts) {
        if (texts().*field != other.texts().*field) return false;
    }
    for (auto field : kOptionalRowTexts) {
        if (texts().*field != other.texts().*field) return false;
    }
    return true;
}

std::array<std::vector<const Assertion*>, 3> AssertionsSnapshot::blockerEntriesByKind() const {
    std::array<std::vector<const Assertion*>, 3> result;
    for (const Assertion& a : assertions) {
        for (SleepKind kind : allSleepKinds) {
            if (a.listedUnder.has(kind)) result[static_cast<std::size_t>(kind)].push_back(&a);
        }
    }
    return result;
}

std::vector<const Assertion*> AssertionsSnapshot::blockerEntries(SleepKind kind) const {
    return std::move(blockerEntriesByKind()[static_cast<std::size_t>(kind)]);
}

std::vector<Assertion> AssertionsSnapshot::blockers(SleepKind kind) const {
    std::vector<Assertion> result;
    for (const Assertion* a : blockerEntries(kind)) result.push_back(*a);
    return result;
}

bool AssertionsSnapshot::isBlocked(SleepKind kind) const {
    // A row left out of a kind's list stands beside one of its holder's that is listed.
    for (const Assertion& a : assertions) {
        if (a.blocks.has(kind)) return true;
    }
    return false;
}

std::vector<const Assertion*> AssertionsSnapshot::nonBlockingEntries() const {
    std::vector<const Assertion*> result;
    for (const Assertion& a : assertions) {
        if (a.blocks.none()) result.push_back(&a);
    }
    return result;
}

std::vector<Assertion> AssertionsSnapshot::nonBlockingAssertions() const {
    std::vector<Assertion> result;
    for (const Assertion* a : nonBlockingEntries()) result.push_back(*a);
    return result;
}

std::set<Pid> AssertionsSnapshot::createdForPIDs() const {
    std::set<Pid> pids;
    for (const Assertion& a : assertions) {
        if (a.createdForPID) pids.insert(*a.createdForPID);
    }
    return pids;
}

}  // namespace lullwick
