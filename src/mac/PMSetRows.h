#pragma once

#include <array>
#include <cstddef>
#include <unordered_map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "model/Assertion.h"
#include "model/ProcessInfo.h"

// What a pmset entry tells the screens: the kinds of sleep its type keeps off, who it was
// created for, and its texts, from the process catalogue or from the entry's own fields.
namespace lullwick::pmsetrows {

// One entry as the listing gave it: every field a view of the listing.
struct Entry {
    Pid pid = 0;
    std::string_view processName;
    std::string_view assertionID;
    std::string_view timeHeld;
    std::string_view rawType;
    std::optional<std::string_view> namedReason;
    std::optional<std::string_view> extras;  // continuation lines joined with LF
};

// Makes the rows of one listing. Their texts are views of the entries, of the catalogue
// and of the type table; what is made of pieces is kept in the listing's text, and rows
// of the same process entry and type share their texts.
class RowMaker {
public:
    static constexpr std::size_t kNamedKinds = 21;
    explicit RowMaker(std::shared_ptr<KeptText> text) : m_text(std::move(text)) {}
    Assertion rowOf(const Entry& entry);

private:
    std::shared_ptr<KeptText> m_text;
    // By catalogue entry (null: none) and named type; an `other` type's texts are its own.
    std::unordered_map<const ProcessInfo*, std::array<const RowTexts*, kNamedKinds>> m_shared;
};

// The row of one entry on its own.
Assertion rowOf(const Entry& entry, const std::shared_ptr<KeptText>& text);

// Lists each row under the kinds it keeps off, except that a process holding an
// assertion that prevents all system sleep is shown once, by that assertion, and not
// also by an assertion of its that holds idle sleep only.
void listUnderKinds(std::vector<Assertion>& rows);

// The number after "Created for PID:" on the first continuation line that has one.
std::optional<Pid> createdForPID(std::optional<std::string_view> extras);
// The value after "Localized=" on the first line that has the marker; absent when blank.
std::optional<std::string_view> localizedReason(std::optional<std::string_view> extras);
// A reason that reads as words rather than as a reverse-DNS identifier.
bool looksLikeFriendlyReason(std::string_view reason);

}  // namespace lullwick::pmsetrows
