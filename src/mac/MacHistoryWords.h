#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

#include "model/History.h"

// Every text of the macOS history: the story's sentences in a Mac's words, and what
// the wake reasons of `pmset -g log` mean.
namespace lullwick::machistory::words {

inline constexpr std::string_view kSourceName = "pmset -g log";
inline constexpr std::string_view kCannotRun = "Couldn’t read the power log (pmset -g log): ";
inline constexpr std::string_view kNoFolder =
    "A Mac keeps its power log in one place: give a saved “pmset -g log” with --file instead of a folder.";
inline constexpr std::string_view kCannotReadFile = "Couldn’t read the saved power log: ";

// The wake reasons powerd writes after "due to", by a piece of them, first match wins:
// the lid, the user, the network, timers and the power controller.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kWakeReasons{{
    {"LidOpen", "the lid was opened"},
    {"Lid Open", "the lid was opened"},
    {"PowerButton", "the power button"},
    {"PWRB", "the power button"},
    {"UserActivity", "a key, the trackpad or the mouse"},
    {"HID Activity", "a key, the trackpad or the mouse"},
    {"rtc/Maintenance", "Power Nap’s scheduled maintenance"},
    {"rtc/SleepService", "background work scheduled by Sleep Services"},
    {"rtc", "a timer"},
    {"USB-C_plug", "a charger or a USB device plugged in"},
    {"E_RX_IP_PACKET", "the network (a packet for this Mac)"},
    {"ARPT", "Wi-Fi"},
    {"wifibt", "Wi-Fi or Bluetooth"},
    {"bluetooth", "Bluetooth"},
}};

// Whether `raw` holds `piece`, letters compared without case: powerd writes "rtc" on
// one Mac and "RTC" on another.
inline bool holds(std::string_view raw, std::string_view piece) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t at = 0; at + piece.size() <= raw.size(); ++at) {
        std::size_t i = 0;
        while (i < piece.size() && lower(raw[at + i]) == lower(piece[i])) ++i;
        if (i == piece.size()) return true;
    }
    return false;
}

inline std::string_view wakeReason(std::string_view raw) {
    for (const auto& [piece, plain] : kWakeReasons) {
        if (holds(raw, piece)) return plain;
    }
    if (holds(raw, "smc")) return "the power controller (SMC)";
    if (raw == "Notification") return "a notification";
    return {};
}

inline const HistoryWords& historyWords() {
    static const HistoryWords words{
        .originKey = "macOSPowerLog",
        .title = "What happened while you were away",
        .spanLine = "From {from} to {to}",

        .headlineDidNotSleep = "It did not sleep when {trigger} at {time}: {holder} kept the Mac awake.",
        .headlineDidNotSleepUnknown =
            "It did not sleep when {trigger} at {time}, and the power log does not say what kept it awake.",
        .headlineFailed = "It tried to sleep at {time} and could not: {reason}.",
        .headlineSlowShutdown = "The {action} at {time} took {duration}: {unit} held it up.",
        .headlineSlowShutdownNoUnit = "The {action} at {time} took {duration}.",
        .headlineSlept = "The Mac slept {count} times, {total} in all.",
        .headlineSleptOnce = "The Mac slept once, for {total}.",
        .headlineBriefWakes = " It woke {count} times for background work in its sleep (dark wakes).",
        .headlineBriefWakeOnce = " It woke once for background work in its sleep (a dark wake).",
        .headlineAwake = "It stayed awake: the power log records no sleep in this span.",
        .headlineNothing = "The power log holds nothing of this span.",

        .slept = "Slept for {duration}{mode}",
        .stillAsleep = "Asleep{mode}, still at the end of the span",
        .wokeBecause = "woke: {reason}",
        .wokeLid = "woke when the lid was opened",
        .wokeKey = "woke by the {key}",
        .wokeUnknown = "the power log does not say what woke it",
        .sleptBriefly = "{count} dark wakes",
        .sleptBrieflyOnce = "one dark wake",
        .briefWake = "Dark wake for {duration}{reason}, then back to sleep",
        .didNotSleep = "{trigger}, but it did not sleep: {holder} kept the Mac awake",
        .didNotSleepUnknown = "{trigger}, but it did not sleep, and the power log does not say what kept it awake",
        .awakeFor = "it stayed awake for {duration}",
        .sleepFailed = "It tried to sleep and could not: {reason}",
        .sleepFailedNoReason = "It tried to sleep and could not",
        .heldLong = "{holder} held sleep off for {duration}",
        .stillHeld = "still holding it at the end of the span",
        .delayLock = "{holder} delayed sleep",
        .shutdown = "A {action} began; it took {duration}",
        .shutdownUnit = "{unit} took {duration}",
        .stopTimedOut = " and was stopped when its time ran out",
        .booted = "Started up (power management began its log)",

        .holderWithUser = "{process} (PID {pid}, user {user})",
        .holderPidOnly = "{process} (PID {pid})",
        .holderWhy = "{holder}: “{why}”",
        .holderUnnamed = "a process the power log does not name",

        .triggerLid = "the lid was closed",
        .triggerKey = "the {key} was pressed",
        .triggerRequest = "sleep was asked for ({action})",
        .triggerIdle = "it had been idle long enough to sleep",

        .noRecord = "Lullwick kept no record over this span: turn on Keep a history to know who held it.",
        .recordBegins = "The power log holds nothing before {time}.",
        .noEntries = "Nothing is in the power log for this span.",

        .wakeReason = &wakeReason,
    };
    return words;
}

}  // namespace lullwick::machistory::words
