#include "mac/AssertionKind.h"

#include <array>
#include <cstddef>
#include <string>

namespace lullwick {

namespace {

using Case = AssertionKind::Case;

constexpr SleepKinds kIdle{SleepKind::idleSystem};
constexpr SleepKinds kIdleAndDisplay{SleepKind::idleSystem, SleepKind::display};
constexpr SleepKinds kAll = SleepKinds::all();
constexpr SleepKinds kNone{};

struct KindRow {
    Case kase;
    std::string_view typeString;
    std::string_view description;
    SleepKinds blocks;
};

constexpr std::string_view kKeepAwakeIdle = "Keeping the Mac awake while otherwise idle.";
constexpr std::string_view kPreventAll =
    "Preventing all system sleep, including when plugged in. (Released on battery.)";
constexpr std::string_view kDisplayIdle = "Keeping the display from sleeping when otherwise idle.";

// In declaration order; construction from a type string takes the first exact match.
constexpr std::array<KindRow, 21> kKindRows{{
    {Case::preventUserIdleSystemSleep, "PreventUserIdleSystemSleep", kKeepAwakeIdle, kIdle},
    {Case::preventSystemSleep, "PreventSystemSleep", kPreventAll, kAll},
    {Case::preventUserIdleDisplaySleep, "PreventUserIdleDisplaySleep", kDisplayIdle,
     kIdleAndDisplay},
    {Case::preventDiskIdle, "PreventDiskIdle",
     "Keeping a disk spun up; doesn’t affect system or display sleep.", kNone},
    {Case::userIsActive, "UserIsActive",
     "User is currently active (recent keyboard or mouse input). Times out after a few minutes.", kNone},
    {Case::systemIsActive, "SystemIsActive",
     "System reports it’s active right now; can revert sleep in progress.", kIdle},
    {Case::noIdleSleepLegacy, "NoIdleSleepAssertion", kKeepAwakeIdle, kIdle},
    {Case::noDisplaySleepLegacy, "NoDisplaySleepAssertion", kDisplayIdle, kIdleAndDisplay},
    {Case::denySystemSleepLegacy, "DenySystemSleep", kPreventAll, kAll},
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
     "its own.", kNone},
    {Case::displayWake, "DisplayWake", "Display is awake to show a notification.", kNone},
    {Case::requiresDisplayAudio, "RequiresDisplayAudio",
     "Audio is playing through the display (HDMI/DisplayPort). Screensaver may run; the panel "
     "stays powered.", kNone},
    {Case::awakeOnReservePower, "AwakeOnReservePower", "Held awake even on reserve battery.", kNone},
    {Case::internalPreventSleep, "InternalPreventSleep",
     "Short-lived powerd proxy while transitioning sleep state.", kNone},
    {Case::internalPreventDisplaySleep, "InternalPreventDisplaySleep",
     "Short-lived powerd proxy while transitioning display sleep state.", kNone},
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

SleepKinds blockedBy(const AssertionKind& kind) {
    const KindRow* row = rowFor(kind.value());
    return row ? row->blocks : kNone;
}

}  // namespace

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
    if (const KindRow* row = rowFor(m_case)) return std::string(row->description);
    return "Assertion: " + otherText() + ".";
}

std::string_view AssertionKind::tableDescription() const {
    const KindRow* row = rowFor(m_case);
    return row ? row->description : std::string_view();
}

std::string_view AssertionKind::activity() const {
    // Made once, in the table's order.
    static const std::array<std::string, kKindRows.size()> activities = [] {
        std::array<std::string, kKindRows.size()> made;
        for (std::size_t i = 0; i < kKindRows.size(); ++i) made[i] = "\u2014" + std::string(kKindRows[i].description);
        return made;
    }();
    const auto index = static_cast<std::size_t>(m_case);
    return index < activities.size() ? std::string_view(activities[index]) : std::string_view();
}

SleepKinds AssertionKind::blocked() const { return blockedBy(*this); }

std::vector<SleepKind> AssertionKind::blockedSleepKinds() const {
    std::vector<SleepKind> kinds;
    for (SleepKind kind : allSleepKinds) {
        if (blocked().has(kind)) kinds.push_back(kind);
    }
    return kinds;
}

}  // namespace lullwick
