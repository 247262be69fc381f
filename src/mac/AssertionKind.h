#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/Assertion.h"

namespace lullwick {

// The type of a pmset assertion: 21 named cases and `other`, which keeps the listed type
// text. Its table says what each case does and which kinds of sleep it keeps off.
class AssertionKind {
public:
    enum class Case {
        preventUserIdleSystemSleep,
        preventSystemSleep,
        preventUserIdleDisplaySleep,
        preventDiskIdle,
        userIsActive,
        systemIsActive,
        noIdleSleepLegacy,
        noDisplaySleepLegacy,
        denySystemSleepLegacy,
        backgroundTask,
        applePushServiceTask,
        interactivePushServiceTask,
        softwareUpdateTask,
        maintenanceWake,
        networkClientActive,
        externalMedia,
        displayWake,
        requiresDisplayAudio,
        awakeOnReservePower,
        internalPreventSleep,
        internalPreventDisplaySleep,
        other,
    };

    // Exact, case-sensitive match against the 21 type strings; no trimming.
    AssertionKind() : m_case(Case::other) {}  // `other` with no text
    explicit AssertionKind(std::string_view rawType);
    static AssertionKind named(Case c);  // c must not be Case::other

    Case value() const { return m_case; }
    bool is(Case c) const { return m_case == c; }
    // The listed type text for `other`; empty for the named cases.
    const std::string& otherText() const;
    // The pmset type string of the case ("PreventSystemSleep"), or the other text.
    std::string typeString() const;

    std::string humanDescription() const;
    // The description of a named case, from the table: it lives as long as the program.
    // Empty for `other`, whose description is made from its text.
    std::string_view tableDescription() const;
    // What a process line says of a named case after the pid: "—" and its description,
    // living as long as the program. Empty for `other`.
    std::string_view activity() const;
    // In the order of allSleepKinds; empty for kinds that block nothing.
    std::vector<SleepKind> blockedSleepKinds() const;
    SleepKinds blocked() const;
    bool blocks(SleepKind kind) const { return blocked().has(kind); }
    // Prevents all system sleep (and so idle sleep too).
    bool preventsAllSleep() const { return is(Case::preventSystemSleep) || is(Case::denySystemSleepLegacy); }
    // Keeps off idle system sleep and nothing else.
    bool preventsIdleSleepOnly() const { return is(Case::preventUserIdleSystemSleep) || is(Case::noIdleSleepLegacy); }

    bool operator==(const AssertionKind& other) const { return m_case == other.m_case && otherText() == other.otherText(); }

private:
    AssertionKind(Case c, std::string otherText);
    Case m_case;
    // Only `other` has a text, and nearly no record is `other`: a pointer costs the rest
    // less than a string in place would.
    std::shared_ptr<const std::string> m_otherText;
};

}  // namespace lullwick
