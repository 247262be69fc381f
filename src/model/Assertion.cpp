#include "model/Assertion.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <unordered_set>
#include <utility>

#include "base/Text.h"

namespace lullwick {

namespace {

using Case = AssertionKind::Case;

// Which sleep kinds a named case blocks, as bits in the order of allSleepKinds.
constexpr unsigned kIdle = 1u << 0;
constexpr unsigned kSystem = 1u << 1;
constexpr unsigned kDisplay = 1u << 2;

struct KindRow {
    Case kase;
    std::string_view typeString;
    std::string_view description;
    unsigned blocks;
};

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

constexpr bool rowsFollowDeclarationOrder() {
    for (std::size_t i = 0; i < kKindRows.size(); ++i) {
        if (kKindRows[i].kase != static_cast<Case>(i)) return false;
    }
    return true;
}
static_assert(rowsFollowDeclarationOrder(), "the rows are indexed by case");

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

unsigned blockBits(const AssertionKind& kind) {
    const KindRow* row = rowFor(kind.value());
    return row ? row->blocks : 0;
}

bool isCreatedForTrimmed(char32_t c) {
    return c == U'.' || c == U',' || text::isWhiteSpace(c);
}

}  // namespace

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
    if (!otherText.empty()) m_otherText = std::make_shared<const std::string>(std::move(otherText));
}

const std::string& AssertionKind::otherText() const {
    static const std::string none;
    return m_otherText ? *m_otherText : none;
}

AssertionKind::AssertionKind(std::string_view rawType) : m_case(Case::other) {
    for (const KindRow& row : kKindRows) {
        if (row.typeString == rawType) {
            m_case = row.kase;
            return;
        }
    }
    if (!rawType.empty()) m_otherText = std::make_shared<const std::string>(rawType);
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

std::string_view Assertion::keep(std::string_view value) {
    if (!m_text || m_text.use_count() > 1) {
        // `value` may lie in the shared text, which the other records keep alive.
        auto own = std::make_shared<KeptText>();
        for (std::string_view* field : {&m_fields.processName, &m_fields.assertionID, &m_fields.timeHeld}) {
            *field = own->keep(std::string(*field));
        }
        for (std::optional<std::string_view>* field : {&m_fields.namedReason, &m_fields.extras}) {
            if (*field) *field = own->keep(std::string(**field));
        }
        m_text = std::move(own);
    }
    return m_text->keep(std::string(value));
}

bool Assertion::operator==(const Assertion& other) const {
    const bool sameHolder = holder && other.holder ? *holder == *other.holder : holder == other.holder;
    return id == other.id && pid == other.pid && kind == other.kind && sameHolder &&
           processName() == other.processName() && assertionID() == other.assertionID() &&
           timeHeld() == other.timeHeld() && namedReason() == other.namedReason() && extras() == other.extras();
}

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
        from = lineEnd + 1;
    }
}

bool Assertion::blocks(SleepKind kind) const {
    if (holder) return holder->blocks[static_cast<std::size_t>(kind)];
    return this->kind.blocks(kind);
}

std::array<std::vector<const Assertion*>, 3> AssertionsSnapshot::blockerEntriesByKind() const {
    std::array<std::vector<const Assertion*>, 3> result;
    // The processes whose listed assertions also prevent all sleep: their idle
    // assertions are not listed again.
    std::unordered_set<Pid> systemHolders;
    for (const Assertion& a : assertions) {
        if (a.holder) continue;
        if (a.kind.is(AssertionKind::Case::preventSystemSleep) || a.kind.is(AssertionKind::Case::denySystemSleepLegacy)) {
            systemHolders.insert(a.pid);
        }
    }
    for (const Assertion& a : assertions) {
        if (a.holder) {
            // A row filed by its reading is shown under each kind it blocks.
            for (SleepKind kind : allSleepKinds) {
                if (a.blocks(kind)) result[static_cast<std::size_t>(kind)].push_back(&a);
            }
            continue;
        }
        const unsigned bits = blockBits(a.kind);
        if (bits == 0) continue;
        const bool idleOnly = a.kind.is(AssertionKind::Case::preventUserIdleSystemSleep) ||
                              a.kind.is(AssertionKind::Case::noIdleSleepLegacy);
        if (idleOnly && systemHolders.count(a.pid) != 0) continue;
        for (SleepKind kind : allSleepKinds) {
            if (bits & bitFor(kind)) result[static_cast<std::size_t>(kind)].push_back(&a);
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
    // Whichever entry blocks first answers; the de-duplication never empties the list.
    for (const Assertion& a : assertions) {
        if (a.blocks(kind)) return true;
    }
    return false;
}

std::vector<const Assertion*> AssertionsSnapshot::nonBlockingEntries() const {
    std::vector<const Assertion*> result;
    for (const Assertion& a : assertions) {
        if (a.holder) {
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

std::set<Pid> AssertionsSnapshot::createdForPIDs() const {
    std::set<Pid> pids;
    for (const Assertion& a : assertions) {
        if (auto pid = a.createdForPID()) pids.insert(*pid);
    }
    return pids;
}

}  // namespace lullwick
