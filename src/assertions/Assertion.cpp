#include "assertions/Assertion.h"

#include <algorithm>
#include <cstddef>
#include <set>
#include <utility>

#include "platform/Text.h"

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
    : m_case(c), m_otherText(std::move(otherText)) {}

AssertionKind::AssertionKind(std::string_view rawType) : m_case(Case::other) {
    for (const KindRow& row : kKindRows) {
        if (row.typeString == rawType) {
            m_case = row.kase;
            return;
        }
    }
    m_otherText = std::string(rawType);
}

AssertionKind AssertionKind::named(Case c) {
    // `other` needs its text; asking for it here is a programming error, so it is
    // answered with an empty `other` rather than undefined behaviour.
    return AssertionKind(c, std::string());
}

std::string AssertionKind::typeString() const {
    if (const KindRow* row = rowFor(m_case)) return std::string(row->typeString);
    return m_otherText;
}

std::string AssertionKind::humanDescription() const {
    if (const KindRow* row = rowFor(m_case)) return std::string(row->description);
    return "Assertion: " + m_otherText + ".";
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

std::optional<Pid> Assertion::createdForPID() const {
    if (!extras) return std::nullopt;
    static constexpr std::string_view marker = "Created for PID:";
    std::string_view rest = *extras;
    while (true) {
        const std::size_t lf = rest.find('\n');
        const std::string_view line = rest.substr(0, lf);
        const std::size_t at = line.find(marker);
        if (at != std::string_view::npos) {
            const std::string_view number =
                text::trim(line.substr(at + marker.size()), isCreatedForTrimmed);
            if (!number.empty()) {
                if (auto value = text::parseInt64(number)) return *value;
            }
        }
        if (lf == std::string_view::npos) break;
        rest.remove_prefix(lf + 1);
    }
    return std::nullopt;
}

bool Assertion::blocks(SleepKind kind) const {
    if (holder) return holder->blocks[static_cast<std::size_t>(kind)];
    return this->kind.blocks(kind);
}

std::vector<const Assertion*> AssertionsSnapshot::blockerEntries(SleepKind kind) const {
    if (origin == ReadingOrigin::linuxDesktop) {
        // A Linux row blocking two kinds is shown under each of them.
        std::vector<const Assertion*> result;
        for (const Assertion& a : assertions) {
            if (a.blocks(kind)) result.push_back(&a);
        }
        return result;
    }

    std::set<Pid> systemHolders;
    for (const Assertion& a : assertions) {
        if (a.kind.blocks(kind) && (a.kind.is(AssertionKind::Case::preventSystemSleep) ||
                                    a.kind.is(AssertionKind::Case::denySystemSleepLegacy))) {
            systemHolders.insert(a.pid);
        }
    }
    std::vector<const Assertion*> result;
    for (const Assertion& a : assertions) {
        if (!a.kind.blocks(kind)) continue;
        const bool idleOnly = a.kind.is(AssertionKind::Case::preventUserIdleSystemSleep) ||
                              a.kind.is(AssertionKind::Case::noIdleSleepLegacy);
        if (idleOnly && systemHolders.count(a.pid) != 0) continue;
        result.push_back(&a);
    }
    return result;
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

std::vector<Assertion> AssertionsSnapshot::nonBlockingAssertions() const {
    std::vector<Assertion> result;
    for (const Assertion& a : assertions) {
        if (a.holder) {
            if (!a.blocks(SleepKind::idleSystem) && !a.blocks(SleepKind::system) && !a.blocks(SleepKind::display)) {
                result.push_back(a);
            }
        } else if (blockBits(a.kind) == 0) {
            result.push_back(a);
        }
    }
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
