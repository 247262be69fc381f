#pragma once

#include <string>
#include <string_view>

#include "model/History.h"

// Every text of the Linux history: the story's sentences, the names of the journal's
// keys and actions, and what is said when the journal cannot be read.
namespace lullwick::linuxhistory::words {

inline constexpr std::string_view kCannotOpen = "Couldn’t open the journal: ";
inline constexpr std::string_view kCannotRead = "Couldn’t read the journal: ";
inline constexpr std::string_view kLocalJournal = "the system journal";
inline constexpr std::string_view kSystemPartHidden =
    "Only your own part of the journal could be read: sleep, the lid and shutdowns are in the system’s part. "
    "To let Lullwick read it, run “sudo usermod -aG systemd-journal $USER”, then log out and back in.";

// The keys logind names, and the actions its messages carry (ACTION=, SHUTDOWN=, SLEEP=).
inline constexpr std::string_view kPowerKey = "power key";
inline constexpr std::string_view kSuspendKey = "suspend key";
inline constexpr std::string_view kHibernateKey = "hibernate key";

inline std::string_view actionName(std::string_view raw) {
    if (raw == "suspend") return "Suspend";
    if (raw == "hibernate") return "Hibernate";
    if (raw == "hybrid-sleep") return "Hybrid sleep";
    if (raw == "suspend-then-hibernate") return "Suspend then hibernate";
    if (raw == "reboot") return "restart";
    if (raw == "power-off" || raw == "poweroff") return "power-off";
    if (raw == "halt") return "halt";
    if (raw == "kexec") return "restart into a new kernel";
    return raw;
}

// The IRQ of the last wake, as the kernel names it in /proc/interrupts.
inline std::string wakeIrq(std::string_view irq, std::string_view name) {
    std::string reason = "IRQ ";
    reason += irq;
    if (!name.empty()) {
        reason += " (";
        reason += name;
        reason += ")";
    }
    return reason;
}
// What the record's wakeup sources and IRQ names mean, where a person would not know:
// the ACPI lid, the buttons and the charger, USB.
inline std::string_view wakeReason(std::string_view raw) {
    if (raw.find("PNP0C0D") != std::string_view::npos) return "the lid was opened";
    if (raw.find("PNP0C0C") != std::string_view::npos) return "the power button";
    if (raw.find("PNP0C0E") != std::string_view::npos) return "the sleep button";
    if (raw.find("ACPI0003") != std::string_view::npos) return "the charger plugged in or out";
    if (raw.find("xhci") != std::string_view::npos || raw.find("XHC") != std::string_view::npos) return "a USB device";
    return {};
}
inline constexpr std::string_view kFailedDevicePrefix = "the kernel last named ";

inline const HistoryWords& historyWords() {
    static const HistoryWords words{
        .originKey = "linuxJournal",
        .title = "What happened while you were away",
        .spanLine = "From {from} to {to}",

        .headlineDidNotSleep = "It did not sleep when {trigger} at {time}: {holder} held it awake.",
        .headlineDidNotSleepUnknown =
            "It did not sleep when {trigger} at {time}, and the journal does not say what held it awake.",
        .headlineFailed = "It tried to sleep at {time} and could not: {reason}.",
        .headlineSlowShutdown = "The {action} at {time} took {duration}: {unit} held it up.",
        .headlineSlowShutdownNoUnit = "The {action} at {time} took {duration}.",
        .headlineSlept = "It slept {count} times, {total} in all.",
        .headlineSleptOnce = "It slept once, for {total}.",
        .headlineBriefWakes = " It woke briefly {count} times in its sleep.",
        .headlineBriefWakeOnce = " It woke briefly once in its sleep.",
        .headlineAwake = "It stayed awake: the journal records no sleep in this span.",
        .headlineNothing = "The journal holds nothing of this machine in this span.",

        .slept = "Slept for {duration}{mode}",
        .stillAsleep = "Asleep{mode}, still at the end of the span",
        .wokeBecause = "woke: {reason}",
        .wokeLid = "woke when the lid was opened",
        .wokeKey = "woke by the {key}",
        .wokeUnknown = "the journal does not say what woke it",
        .sleptBriefly = "woke briefly {count} times",
        .sleptBrieflyOnce = "woke briefly once",
        .briefWake = "Woke for {duration}{reason} and went back to sleep",
        .didNotSleep = "{trigger}, but it did not sleep: {holder} held sleep off",
        .didNotSleepUnknown = "{trigger}, but it did not sleep, and the journal does not say what held it awake",
        .awakeFor = "it stayed awake for {duration}",
        .sleepFailed = "It tried to sleep and could not: {reason}",
        .sleepFailedNoReason = "It tried to sleep and could not",
        .heldLong = "{holder} held sleep off for {duration}",
        .stillHeld = "still holding it at the end of the span",
        .delayLock = "{holder} held up sleep or shutdown until logind’s time limit for delay locks ran out",
        .shutdown = "A {action} began; it took {duration} to stop everything",
        .shutdownUnit = "{unit} took {duration} to stop",
        .stopTimedOut = " and was killed when its time ran out",
        .booted = "Started up",

        .holderWithUser = "{process} (PID {pid}, user {user})",
        .holderPidOnly = "{process} (PID {pid})",
        .holderWhy = "{holder}: “{why}”",
        .holderUnnamed = "a program the journal does not name",

        .triggerLid = "the lid was closed",
        .triggerKey = "the {key} was pressed",
        .triggerRequest = "{action} was asked for",
        .triggerIdle = "it had been idle long enough to sleep",

        .noRecord = "Lullwick kept no record of the locks over this span: turn on Keep a history to know who held it.",
        .recordBegins = "The journal holds nothing of this machine before {time}.",
        .noEntries = "Nothing of this machine is in the journal for this span.",

        .wakeReason = &wakeReason,
    };
    return words;
}

}  // namespace lullwick::linuxhistory::words
