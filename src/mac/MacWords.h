#pragma once

#include <string_view>

#include "model/Words.h"

// Every text a macOS reading shows, in one place: the screens' and reports' (handed to
// them as macWords()), pmset's errors and the restart evidence's findings. The process
// catalogue (ProcessCatalog.cpp) is a table of its own; the descriptions of pmset's
// assertion types stay with the types (model/Assertion.cpp).
namespace lullwick::macwords {

// ---- Screens and reports -------------------------------------------------------------
inline constexpr std::string_view kOriginKey = "macOSListing";
inline constexpr std::string_view kLiveSourceName = "macOS listing";
inline constexpr std::string_view kHeadlineClear = "Nothing is preventing your Mac from sleeping.";
inline constexpr std::string_view kReading = "Reading pmset…";
inline constexpr std::string_view kClickRefresh = "Click Refresh to read pmset.";
inline constexpr std::string_view kSummaryIntro =
    "Power-management assertions are signals to macOS—from apps and from the system itself—that "
    "say, in effect, “don’t sleep yet, I’m doing something.” Each assertion names which kind of "
    "sleep it prevents. This screen lists every assertion currently held on your Mac.";
inline constexpr std::string_view kOthersTitle = "Other assertions held";
inline constexpr std::string_view kOthersExplanation =
    "These assertions are held but don’t prevent any of the three sleep kinds on their own. macOS "
    "reports them as context—recent user input, mounted external drives, etc.";
inline constexpr std::string_view kOpenMonitor = "Open Activity Monitor";
inline constexpr std::string_view kOpenMonitorRowHelp =
    "Opens Activity Monitor and copies the relevant PID to the clipboard so you can paste it into the "
    "search field. (You may need to switch the View menu to All Processes.)";
inline constexpr std::string_view kWhereToLookNextText =
    "These are the places in macOS to adjust sleep behavior or see what’s connected.";
inline constexpr std::string_view kMonitorTip =
    "Tip: in Activity Monitor, choose View → All Processes if a PID isn’t visible. Short-lived CLI "
    "tools like caffeinate may have already exited—check the “Created for” attribution above to find "
    "the parent Terminal session instead.";
inline constexpr std::string_view kAssertionsHeading = "pmset -g assertions";
inline constexpr std::string_view kSettingsHeading = "pmset -g";
// What a screen reader says after a Details line of each colour: a line naming a type
// that can keep the Mac or its display awake, one naming a background type, and the
// listing's own headings.
inline constexpr std::string_view kMeansCanKeepAwake = "names a type that can keep the Mac awake";
inline constexpr std::string_view kMeansBackground = "names a background type";
inline constexpr std::string_view kMeansHeading = "heading";
inline constexpr std::string_view kRestartIntro =
    "When you choose Restart and nothing happens—or an update won't install because it can't "
    "restart—it's usually one app refusing to quit (often an unsaved document), or a macOS update "
    "still writing itself to disk. This gathers every signal macOS records about that and ranks the "
    "likely cause.";
inline constexpr std::string_view kAnalyzing = "Reading pmset, scanning loginwindow logs…";
inline constexpr std::string_view kRestartCaveatTitle = "What this can't see";
inline constexpr std::string_view kRestartCaveatText =
    "There's no system API that names the restart blocker with certainty, so this ranks evidence "
    "rather than giving one guaranteed answer. And if your Mac is fully frozen—spinning beachball, "
    "screen unresponsive—you won't be able to open this app at all. It's built for the common case: "
    "you hit Restart, it quietly didn't happen, and the Mac is otherwise working.";
inline constexpr std::string_view kDecodeLatest = "Decode latest stall report";
inline constexpr std::string_view kDecodeAgain = "Decode again";
// The process a decoded stall report names, on screen and in the Restart report.
inline constexpr std::string_view kDecodedLine = "Process that hung the shutdown: {process}";
inline constexpr std::string_view kDecodedReportLine = "Hung process: {process}";

inline constexpr std::string_view kIdleSystemExplanation =
    "Your Mac normally enters sleep on its own after the idle timer expires. When something blocks "
    "idle sleep, the Mac stays awake even though you’re not actively using it. Manual sleep—Apple "
    "menu → Sleep, or closing the lid—still works.";
inline constexpr std::string_view kSystemExplanation =
    "Held against any system sleep, including manual sleep commands. This is rare and almost always "
    "intentional, like during a backup or a system update. On battery, most “all sleep” blockers are "
    "released.";
inline constexpr std::string_view kDisplayExplanation =
    "When something blocks display sleep, the screen stays on even after the display-idle timer "
    "would normally turn it off—usually because a video player or a presentation app is running.";
inline constexpr std::string_view kLinkLockScreen = "Lock Screen settings (display sleep timer)";
inline constexpr std::string_view kLinkBattery = "Battery / Energy settings (system sleep timer)";
inline constexpr std::string_view kLinkBluetooth = "Bluetooth (devices that can wake the Mac)";
inline constexpr std::string_view kLinkSharing = "Sharing (file sharing, screen sharing, remote management)";

// ---- pmset ---------------------------------------------------------------------------
inline constexpr std::string_view kPmsetToolName = "pmset";
// {reason}: the system's words.
inline constexpr std::string_view kCouldNotRunPmset = "Couldn't run pmset: {reason}";
inline constexpr std::string_view kPmsetExited = "pmset exited with status {status}.";

// ---- Restart evidence ----------------------------------------------------------------
inline constexpr std::string_view kUpdateSource = "Software update";
inline constexpr std::string_view kUpdateTitle = "A macOS update is installing or staging right now";
// {processes}: the update's processes, ", " apart.
inline constexpr std::string_view kUpdateDetail = "The system is holding a SoftwareUpdateTask power assertion ({processes}). macOS won't restart cleanly while an update is mid-install — it wants to finish writing the update first, which can look like a stuck or refused restart.";
inline constexpr std::string_view kUpdateAdvice = "Open System Settings → General → Software Update and let any in-progress update finish, then restart again. If it's stuck downloading, pausing and resuming the update often unsticks it.";

inline constexpr std::string_view kAppsSource = "Running apps";
inline constexpr std::string_view kAppsTitle = "{count} apps are open and will be asked to quit";
inline constexpr std::string_view kAppsDetailHead = "When you restart, macOS asks each open app to quit. Any one of these can silently stop the restart by putting up a “Do you want to save?” dialog that you may not see if it's behind another window:\n\n";
inline constexpr std::string_view kAppsAdvice = "If restart hangs with nothing flagged above, click through these apps (especially editors and anything with an open document) looking for an unsaved-changes prompt, then quit them and retry.";

inline constexpr std::string_view kLogSource = "loginwindow log (last 10 min)";
inline constexpr std::string_view kLogTitle = "loginwindow logged an interrupted quit or restart";
inline constexpr std::string_view kLogDetailHead = "While orchestrating a recent restart or logout, loginwindow recorded the following. An app named here is a strong candidate for what blocked the restart:\n\n";
inline constexpr std::string_view kLogAdvice = "If you recognize an app above, switch to it and look for an unsaved-document dialog or an open sheet, then save or close it and try restarting again.";

inline constexpr std::string_view kStallSource = "Shutdown stall report";
// {when}: kStallRecently, or kStallOnDate filled.
inline constexpr std::string_view kStallTitle = "Your Mac stalled during a shutdown {when}";
inline constexpr std::string_view kStallDetail = "macOS writes a “shutdown stall” report when a process hangs the shutdown sequence for roughly half a minute or more ({file}). If your restarts are slow or look frozen, this is the forensic record of the last time it happened — and it names the process that hung, once decoded.";
inline constexpr std::string_view kStallAdvice = "Use “Decode latest stall report” below to see which process was responsible (it runs Apple's spindump tool and may ask for your password).";
inline constexpr std::string_view kStallRecently = "recently";  // a stall report whose name has no date
inline constexpr std::string_view kStallOnDate = "on {month} {day}, {year}";  // "on May 18, 2026"
inline constexpr std::string_view kDecodeFailed =
    "Couldn’t decode automatically. Click “Reveal report” and open it in Console, or run "
        "spindump on it from Terminal with sudo.";

// ---- Watching (pmset -g assertionslog says when to read again)
inline constexpr std::string_view kWatchToolStopped = "its log of assertions stopped; starting it again";
inline constexpr std::string_view kWatchToolCannotStart = "its log of assertions couldn’t be started: {reason}";
inline constexpr std::string_view kWatchStarted = "Watching for changes. Press Ctrl+C to stop.";
inline constexpr std::string_view kWatchNowBlocking = "{holder} is now blocking {kinds}";
inline constexpr std::string_view kWatchNowBlockingBecause = "{holder} is now blocking {kinds}: “{reason}”";
inline constexpr std::string_view kWatchNowHolding = "{holder} now holds an assertion that blocks no sleep";
inline constexpr std::string_view kWatchNowHoldingBecause = "{holder} now holds an assertion that blocks no sleep: “{reason}”";
inline constexpr std::string_view kWatchReleased = "{holder} released its assertion";
inline constexpr std::string_view kWatchUnwatched = "Not watched just now, tried again shortly: {sources}";
inline constexpr std::string_view kWatchWatchedAgain = "pmset answers again.";
inline constexpr std::string_view kWatchReadAgain = "pmset is read again.";
// `lullwick-report record`: macOS keeps this history itself.
inline constexpr std::string_view kRecordKeptByMacOS =
    "macOS keeps its own record of sleep, wake and who held sleep off: see “pmset -g log”.";

inline constexpr std::string_view kUnknownSavedFile =
    "This file isn’t a saved reading Lullwick knows (a pmset listing or Lullwick’s JSON).";
// A saved file that is a macOS reading but can't be read.
inline constexpr std::string_view kSavedListingCutOff =
    "This pmset listing stops before its list of processes: it was cut off when it was saved. Save the whole "
    "output of “pmset -g assertions” again.";
inline constexpr std::string_view kSavedJsonDamaged =
    "This Lullwick JSON of a macOS reading is incomplete: it lacks the listing or the time it was captured.";

}  // namespace lullwick::macwords

namespace lullwick {

// The words of a macOS reading: a live one on a Mac, or a saved listing on any system.
const Words& macWords();

}  // namespace lullwick
