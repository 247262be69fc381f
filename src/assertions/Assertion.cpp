/*
 * Decides which kinds of sleep an assertion blocks and sorts a reading's assertions by that. A raw
 * type string is matched against a constant table and becomes a case, or `other` with its text
 * kept; the case then indexes the same table for its description and blocking bits. An assertion
 * with a holder answers from the holder instead. The snapshot's lists are pointers into its own
 * assertions, so they last only while that vector stays unchanged. Records can share one text
 * buffer, so a record moves to a buffer of its own before a field is changed.
 */
#include "assertions/Assertion.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <set>
#include <stdexcept>
#include <utility>

#include "platform/Text.h"

namespace lullwick {

namespace {

using Case = AssertionKind::Case;

// Which sleep kinds a named case blocks, as bits in the order of allSleepKinds.
constexpr unsigned kIdle = 1u << 0;
// Bits combine: kIdle | kDisplay is 1 + 4 = 5, so such a row is listed under idle sleep and under
// display sleep. bitFor ties each bit to its kind.
constexpr unsigned kSystem = 1u << 1;
constexpr unsigned kDisplay = 1u << 2;

// One known type: the exact string it is recognised by, the sentence shown for it and the kinds it
// blocks. A row with blocks of 0 is known but listed among the non-blocking ones.
struct KindRow {
    Case kase;
    std::string_view typeString;
    std::string_view description;
    unsigned blocks;
};

// Shared by the current type and its legacy twin, so both read the same to the user.
constexpr std::string_view kKeepAwakeIdle = "Keeping the Mac awake while otherwise idle.";
constexpr std::string_view kPreventAll =
    "Preventing all system sleep, including when plugged in. (Released on battery.)";
constexpr std::string_view kDisplayIdle = "Keeping the display from sleeping when otherwise idle.";

// In declaration order; construction from a type string takes the first exact match.
constexpr std::array<KindRow, 21> kKindRows{{
    {Case::preventUserIdleSystemSleep, "PreventUserIdleSystemSleep", kKeepAwakeIdle, kIdle},
    {Case::preventSystemSleep, "PreventSystemSleep", kPreventAll, kIdle | kSystem | kDisplay},
    {Case::preventUserIdleDisplaySleep, "PreventUserIdleDisplaySleep", kDisplayIdle,
     kIdle | kDisplay},
    {Case::preventDiskIdle, "PreventDiskIdle",
     "Keeping a disk spun up; doesn’t affect system or display sleep.", 0},
    {Case::userIsActive, "UserIsActive",
     "User is currently active (recent keyboard or mouse input). Times out after a few minutes.",
     0},
    {Case::systemIsActive, "SystemIsActive",
     "System reports it’s active right now; can revert sleep in progress.", kIdle},
    {Case::noIdleSleepLegacy, "NoIdleSleepAssertion", kKeepAwakeIdle, kIdle},
    {Case::noDisplaySleepLegacy, "NoDisplaySleepAssertion", kDisplayIdle, kIdle | kDisplay},
    {Case::denySystemSleepLegacy, "DenySystemSleep", kPreventAll, kIdle | kSystem | kDisplay},
    {Case::backgroundTask, "BackgroundTask",
     "Running a background task. Holds idle sleep only while plugged in.", kIdle},
    {Case::applePushServiceTask, "ApplePushServiceTask",
     "Apple Push Notification Service activity. Holds idle sleep only while plugged in.", kIdle},
    {Case::interactivePushServiceTask, "InteractivePushServiceTask",
     "Delivering an interactive push notification. Brief; AC-only.", kIdle},
    {Case::softwareUpdateTask, "SoftwareUpdateTask",
     "macOS software update is running. Holds idle sleep only while plugged in.", kIdle},
    {Case::maintenanceWake, "MaintenanceWake",
     "System is in DarkWake to do maintenance. AC-only.", kIdle},
    {Case::networkClientActive, "NetworkClientActive",
     "A network client connection is active (file sharing, screen sharing, SMB, etc.).", kIdle},
    {Case::externalMedia, "ExternalMedia",
     "External storage is mounted. Informational on modern macOS — does not prevent sleep on "
     "its own.",
     0},
    {Case::displayWake, "DisplayWake", "Display is awake to show a notification.", 0},
    {Case::requiresDisplayAudio, "RequiresDisplayAudio",
     "Audio is playing through the display (HDMI/DisplayPort). Screensaver may run; the panel "
     "stays powered.",
     0},
    {Case::awakeOnReservePower, "AwakeOnReservePower", "Held awake even on reserve battery.", 0},
    {Case::internalPreventSleep, "InternalPreventSleep",
     "Short-lived powerd proxy while transitioning sleep state.", 0},
    {Case::internalPreventDisplaySleep, "InternalPreventDisplaySleep",
     "Short-lived powerd proxy while transitioning display sleep state.", 0},
}};

// rowFor uses the case's number as an index, so a misplaced row would give a type another type's
// description and bits. A row left out at the end is caught too: it is zero-filled, and its case
// of 0 doesn't match its place. A case declared after the last row is not caught; it has no row
// and blocks nothing.
constexpr bool rowsFollowDeclarationOrder() {
    for (std::size_t i = 0; i < kKindRows.size(); ++i) {
        if (kKindRows[i].kase != static_cast<Case>(i)) return false;
    }
    return true;
}
static_assert(rowsFollowDeclarationOrder(), "the rows are indexed by case");

// The rows by the length of their type string, so a type is compared with the few
// strings of its length only.
constexpr std::size_t kLongestType = 32;
struct LengthBuckets {
    // Four slots for each length, -1 meaning free. Length 20 fills all four (NoIdleSleepAssertion,
    // ApplePushServiceTask, RequiresDisplayAudio, InternalPreventSleep), so one more type of 20
    // characters needs a wider bucket.
    std::array<std::array<std::int8_t, 4>, kLongestType + 1> rows{};
};

constexpr LengthBuckets makeLengthBuckets() {
    LengthBuckets buckets;
    for (auto& bucket : buckets.rows) bucket.fill(-1);
    for (std::size_t i = 0; i < kKindRows.size(); ++i) {
        // A type string longer than kLongestType would index past the last bucket, so that
        // constant has to grow with the table.
        auto& bucket = buckets.rows[kKindRows[i].typeString.size()];
        std::size_t slot = 0;
        while (bucket[slot] != -1) ++slot;  // overruns (a compile error) past four of one length
        bucket[slot] = static_cast<std::int8_t>(i);
    }
    return buckets;
}
constexpr LengthBuckets kLengthBuckets = makeLengthBuckets();

// Returns null for `other`: the rows take up the numbers from 0, each with its own case, so
// `other` lies outside them. Callers read null as an unknown type.
const KindRow* rowFor(Case c) {
    const auto index = static_cast<std::size_t>(c);
    return index < kKindRows.size() ? &kKindRows[index] : nullptr;
}

unsigned bitFor(SleepKind kind) {
    switch (kind) {
        case SleepKind::idleSystem: return kIdle;
        case SleepKind::system: return kSystem;
        case SleepKind::display: return kDisplay;
    }
    return 0;
}

// Answers from the type alone and knows nothing of a holder. An unknown type blocks nothing.
unsigned blockBits(const AssertionKind& kind) {
    const KindRow* row = rowFor(kind.value());
    return row ? row->blocks : 0;
}

// A set of process numbers in one flat table (open addressing, a power of two in size,
// at most half full): built once per question, so no node per member.
class PidSet {
public:
    explicit PidSet(const std::vector<Pid>& pids) {
        if (pids.empty()) return;
        // Three pids ask for 6 slots and get 8. At least half of the slots stay free, which is
        // what ends the search in contains().
        m_slots.assign(std::bit_ceil(pids.size() * 2), kEmpty);
        for (const Pid pid : pids) {
            // This value marks a free slot, so it can't be stored as a member and is remembered in
            // a flag instead.
            if (pid == kEmpty) {
                m_hasEmptyValue = true;
                continue;
            }
            std::size_t at = slotOf(pid);
            while (m_slots[at] != kEmpty && m_slots[at] != pid) at = (at + 1) & (m_slots.size() - 1);
            // The search stopped at a free slot or at the same pid, so a duplicate takes up no
            // second slot.
            m_slots[at] = pid;
        }
    }

    bool contains(Pid pid) const {
        if (pid == kEmpty) return m_hasEmptyValue;
        // Needed before slotOf: with no slots the mask size() - 1 would wrap round and the index
        // would point at nothing.
        if (m_slots.empty()) return false;
        // Walks the same path as the insertion did, wrapping at the end of the table. A free slot
        // proves the pid absent, because insertion would have used it.
        for (std::size_t at = slotOf(pid);; at = (at + 1) & (m_slots.size() - 1)) {
            if (m_slots[at] == pid) return true;
            if (m_slots[at] == kEmpty) return false;
        }
    }

private:
    static constexpr Pid kEmpty = std::numeric_limits<Pid>::min();
    std::size_t slotOf(Pid pid) const {
        // Fibonacci hashing: neighbouring numbers land far apart.
        return static_cast<std::size_t>((static_cast<std::uint64_t>(pid) * 0x9E3779B97F4A7C15ULL) >> 32) &
               (m_slots.size() - 1);
    }
    std::vector<Pid> m_slots;
    bool m_hasEmptyValue = false;
};

bool isCreatedForTrimmed(char32_t c) {
    return c == U'.' || c == U',' || text::isWhiteSpace(c);
}

}  // namespace

// sleepKindFromRawValue matches these exact strings, so changing one also changes what it accepts.
std::string_view rawValue(SleepKind kind) {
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
    // Reached only by a number outside the enum; it falls back to a valid key, where rawValue
    // gives an empty text.
    return "idleSystem";
}

std::optional<SleepKind> sleepKindFromRawValue(std::string_view raw) {
    for (SleepKind kind : allSleepKinds) {
        if (rawValue(kind) == raw) return kind;
    }
    return std::nullopt;
}

AssertionKind::AssertionKind(Case c, std::string otherText)
    : m_case(c) {
    // An empty text is not stored, so a kind built with "" is the same as one built without text.
    if (!otherText.empty()) m_otherText = std::move(otherText);
}

const std::string& AssertionKind::otherText() const {
    // The method returns a reference, so the empty answer has to be an object that outlives the
    // call.
    static const std::string none;
    return m_otherText ? *m_otherText : none;
}

AssertionKind::AssertionKind(std::string_view rawType) : m_case(Case::other) {
    // A longer string can't equal any row and goes straight to `other`; the test also keeps the
    // index within the buckets.
    if (rawType.size() <= kLongestType) {
        // Rows of one length keep declaration order, so the first exact match still wins.
        for (const std::int8_t index : kLengthBuckets.rows[rawType.size()]) {
            // Buckets are filled from the front, so the first free slot ends the candidates.
            // "PreventUserIdleSystemSleep" has 26 characters and is compared with at most the two
            // rows of that length.
            if (index < 0) break;
            if (kKindRows[static_cast<std::size_t>(index)].typeString == rawType) {
                m_case = kKindRows[static_cast<std::size_t>(index)].kase;
                return;
            }
        }
    }
    // Keeps the unknown type word for word, so typeString() gives back what was read. An empty
    // type becomes `other` with no text.
    if (!rawType.empty()) m_otherText = std::string(rawType);
}

AssertionKind AssertionKind::named(Case c) {
    // `other` needs its text; asking for it here is a programming error, so it is
    // answered with an empty `other` rather than undefined behaviour.
    return AssertionKind(c, std::string());
}

std::string AssertionKind::typeString() const {
    if (const KindRow* row = rowFor(m_case)) return std::string(row->typeString);
    return otherText();
}

std::string AssertionKind::humanDescription() const {
    std::string description;
    appendHumanDescription(description);
    return description;
}

void AssertionKind::appendHumanDescription(std::string& out) const {
    if (const KindRow* row = rowFor(m_case)) {
        out += row->description;
        return;
    }
    // An unknown type has no sentence of its own, so its text is quoted: "Foo" gives "Assertion:
    // Foo."
    out += "Assertion: ";
    out += otherText();
    out += '.';
}

std::vector<SleepKind> AssertionKind::blockedSleepKinds() const {
    std::vector<SleepKind> kinds;
    const unsigned bits = blockBits(*this);
    for (SleepKind kind : allSleepKinds) {
        if (bits & bitFor(kind)) kinds.push_back(kind);
    }
    return kinds;
}

bool AssertionKind::blocks(SleepKind kind) const { return (blockBits(*this) & bitFor(kind)) != 0; }

// Makes sure no other record refers to m_text before a field changes. A record with no text yet
// gets an empty one, and a sole owner keeps what it has.
void Assertion::ownText() {
    if (m_text && m_text.use_count() == 1) return;
    auto own = std::make_shared<ReadingText>();
    if (m_text) {
        // Shared with other records: move this one's fields into a text of its own.
        for (TextSlice Fields::*field : {&Fields::processName, &Fields::assertionID, &Fields::timeHeld,
                                         &Fields::namedReason, &Fields::extras}) {
            const TextSlice slice = m_fields.*field;
            // An absent field stays absent; the rest are copied over and their slices made to
            // point into the new text.
            if (!slice.present()) continue;
            const auto copied = own->add(m_text->view(slice));
            if (!copied) throw std::length_error("a record's text is too long");
            m_fields.*field = *copied;
        }
    }
    m_text = std::move(own);
}

void Assertion::set(TextSlice Fields::*field, std::optional<std::string_view> value) {
    // `value` may be a slice of the text about to be replaced.
    const std::shared_ptr<ReadingText> keep = m_text;
    // `keep` counts as a second owner, so a record that already has a text is always given a new
    // one here. The old one lives until the method returns, which keeps `value` readable while it
    // is copied below.
    ownText();
    // No value makes the field absent. An empty string is a value and is stored like any other.
    if (!value) {
        m_fields.*field = TextSlice{};
        return;
    }
    const auto slice = m_text->add(*value);
    if (!slice) throw std::length_error("a record's text is too long");
    m_fields.*field = *slice;
}

// The texts are compared by what they say, not by their slices, so two records are equal even when
// their texts lie in different buffers.
bool Assertion::operator==(const Assertion& other) const {
    return id == other.id && pid == other.pid && kind == other.kind && holder == other.holder &&
           processName() == other.processName() && assertionID() == other.assertionID() &&
           timeHeld() == other.timeHeld() && namedReason() == other.namedReason() && extras() == other.extras();
}

// Finds the first usable pid in the extra lines. "Created for PID: 412." leaves "412" once blanks,
// full stops and commas are trimmed from the ends, and the result is 412. Text after the number on
// the same line makes it unreadable, and the search goes on with the next line.
std::optional<Pid> Assertion::createdForPID() const {
    const std::optional<std::string_view> continuation = extras();
    if (!continuation) return std::nullopt;
    static constexpr std::string_view marker = "Created for PID:";
    const std::string_view all = *continuation;
    // From marker to marker: a line whose first marker gives no number passes the
    // question on to the lines after it.
    std::size_t from = 0;
    while (true) {
        const std::size_t at = all.find(marker, from);
        if (at == std::string_view::npos) return std::nullopt;
        const std::size_t start = at + marker.size();
        const std::size_t lineEnd = all.find('\n', start);
        const std::string_view number =
            text::trim(all.substr(start, lineEnd == std::string_view::npos ? lineEnd : lineEnd - start),
                       isCreatedForTrimmed);
        if (!number.empty()) {
            if (auto value = text::parseInt64(number)) return *value;
        }
        if (lineEnd == std::string_view::npos) return std::nullopt;
        // May be one past the last character when the text ends in a line break; find then gives
        // npos and the search ends.
        from = lineEnd + 1;
    }
}

bool Assertion::blocks(SleepKind kind) const {
    // The holder's own answer wins over the type's. The kind's number is the index into it, so the
    // enum order and the array must agree.
    if (holder) return holder->blocks[static_cast<std::size_t>(kind)];
    return this->kind.blocks(kind);
}

// Returns the rows for all three kinds at once, in the reading's order, with the kind's number as
// index.
std::array<std::vector<const Assertion*>, 3> AssertionsSnapshot::blockerEntriesByKind() const {
    std::array<std::vector<const Assertion*>, 3> result;
    if (origin == ReadingOrigin::linuxDesktop) {
        // A Linux row blocking two kinds is shown under each of them.
        for (const Assertion& a : assertions) {
            for (SleepKind kind : allSleepKinds) {
                if (a.blocks(kind)) result[static_cast<std::size_t>(kind)].push_back(&a);
            }
        }
        return result;
    }

    // The processes that also prevent all sleep (which blocks every kind): a listing can
    // hold thousands of them, asked about once per idle assertion. Two passes in all, for
    // the three kinds: a long listing is read from memory each time.
    std::vector<Pid> holders;
    // Upper bounds on the list lengths, since the rows skipped as duplicates are still counted;
    // the lists then never need to grow while they are filled.
    std::array<std::size_t, 3> most{0, 0, 0};
    for (const Assertion& a : assertions) {
        const unsigned bits = blockBits(a.kind);
        for (SleepKind kind : allSleepKinds) {
            if (bits & bitFor(kind)) ++most[static_cast<std::size_t>(kind)];
        }
        if (a.kind.is(AssertionKind::Case::preventSystemSleep) || a.kind.is(AssertionKind::Case::denySystemSleepLegacy)) {
            holders.push_back(a.pid);
        }
    }
    const PidSet systemHolders(holders);
    for (std::size_t k = 0; k < result.size(); ++k) result[k].reserve(most[k]);
    for (const Assertion& a : assertions) {
        const unsigned bits = blockBits(a.kind);
        if (bits == 0) continue;
        const bool idleOnly = a.kind.is(AssertionKind::Case::preventUserIdleSystemSleep) ||
                              a.kind.is(AssertionKind::Case::noIdleSleepLegacy);
        // Say pid 50 holds PreventUserIdleSystemSleep and PreventSystemSleep: the first is left
        // out, as the second already stands under idle sleep. A display assertion of the same
        // process stays, because it is not idle-only.
        if (idleOnly && systemHolders.contains(a.pid)) continue;
        for (SleepKind kind : allSleepKinds) {
            if (bits & bitFor(kind)) result[static_cast<std::size_t>(kind)].push_back(&a);
        }
    }
    return result;
}

std::vector<const Assertion*> AssertionsSnapshot::blockerEntries(SleepKind kind) const {
    // Works out all three kinds to return one, so a caller that wants several does better with
    // blockerEntriesByKind. The move takes the list out of the temporary array instead of copying
    // it.
    return std::move(blockerEntriesByKind()[static_cast<std::size_t>(kind)]);
}

// Copies the records, for callers that keep them longer than the snapshot; blockerEntries is
// cheaper where pointers will do.
std::vector<Assertion> AssertionsSnapshot::blockers(SleepKind kind) const {
    std::vector<Assertion> result;
    for (const Assertion* a : blockerEntries(kind)) result.push_back(*a);
    return result;
}

bool AssertionsSnapshot::isBlocked(SleepKind kind) const {
    // Whichever entry blocks first answers; the de-duplication never empties the list.
    for (const Assertion& a : assertions) {
        // An idle row is dropped from the list only if its process also prevents all sleep, and
        // that row blocks idle sleep itself, so looking at the undeduplicated rows gives the same
        // answer.
        if (a.blocks(kind)) return true;
    }
    return false;
}

std::vector<const Assertion*> AssertionsSnapshot::nonBlockingEntries() const {
    std::vector<const Assertion*> result;
    for (const Assertion& a : assertions) {
        if (a.holder) {
            // A holder decides for itself, whatever the row's type would say, so all three of its
            // answers must be no.
            if (!a.blocks(SleepKind::idleSystem) && !a.blocks(SleepKind::system) && !a.blocks(SleepKind::display)) {
                result.push_back(&a);
            }
        } else if (blockBits(a.kind) == 0) {
            result.push_back(&a);
        }
    }
    return result;
}

std::vector<Assertion> AssertionsSnapshot::nonBlockingAssertions() const {
    std::vector<Assertion> result;
    for (const Assertion* a : nonBlockingEntries()) result.push_back(*a);
    return result;
}

// The pids come out sorted and without repeats, however many assertions were created for the same
// process. Assertions that name none add nothing.
std::set<Pid> AssertionsSnapshot::createdForPIDs() const {
    std::set<Pid> pids;
    for (const Assertion& a : assertions) {
        if (auto pid = a.createdForPID()) pids.insert(*pid);
    }
    return pids;
}

}  // namespace lullwick
