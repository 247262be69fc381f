#pragma once

#include <string_view>

// The fixed texts of the window, kept in one place so the screens and their tests
// agree on every character.
namespace lullwick::ui::texts {

// Header
inline constexpr std::string_view kTitle = "Lullwick";
inline constexpr std::string_view kLastCheckedPrefix = "Last checked ";
inline constexpr std::string_view kReadingPmset = "Reading pmset…";
inline constexpr std::string_view kClickRefresh = "Click Refresh to read pmset.";
inline constexpr std::string_view kCopy = "Copy";
inline constexpr std::string_view kCopyHelp = "Copy the current tab's text to the clipboard";
inline constexpr std::string_view kRefresh = "Refresh";

// Summary
inline constexpr std::string_view kSummaryIntro =
    "Power-management assertions are signals to macOS—from apps and from the system itself—that "
    "say, in effect, “don’t sleep yet, I’m doing something.” Each assertion names which kind of "
    "sleep it prevents. This screen lists every assertion currently held on your Mac.";
inline constexpr std::string_view kOrderToggle = "Show what isn’t blocked first";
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
inline constexpr std::string_view kNotBlocked = "Not blocked.";
inline constexpr std::string_view kOpenActivityMonitor = "Open Activity Monitor";
inline constexpr std::string_view kOpenActivityMonitorRowHelp =
    "Opens Activity Monitor and copies the relevant PID to the clipboard so you can paste it into the "
    "search field. (You may need to switch the View menu to All Processes.)";
inline constexpr std::string_view kOthersTitle = "Other assertions held";
inline constexpr std::string_view kOthersExplanation =
    "These assertions are held but don’t prevent any of the three sleep kinds on their own. macOS "
    "reports them as context—recent user input, mounted external drives, etc.";
inline constexpr std::string_view kWhereToLookNext = "Where to look next";
inline constexpr std::string_view kWhereToLookNextText =
    "These are the places in macOS to adjust sleep behavior or see what’s connected.";
inline constexpr std::string_view kActivityMonitorTip =
    "Tip: in Activity Monitor, choose View → All Processes if a PID isn’t visible. Short-lived CLI "
    "tools like caffeinate may have already exited—check the “Created for” attribution above to find "
    "the parent Terminal session instead.";

// Restart
inline constexpr std::string_view kRestartIntro =
    "When you choose Restart and nothing happens—or an update won't install because it can't "
    "restart—it's usually one app refusing to quit (often an unsaved document), or a macOS update "
    "still writing itself to disk. This gathers every signal macOS records about that and ranks the "
    "likely cause.";
inline constexpr std::string_view kAnalyze = "Analyze";
inline constexpr std::string_view kAnalyzeAgain = "Analyze again";
inline constexpr std::string_view kAnalyzing = "Reading pmset, scanning loginwindow logs…";
inline constexpr std::string_view kCheckedPrefix = "Checked ";
inline constexpr std::string_view kRestartHint = "Click Analyze to check what's holding up a restart right now.";
inline constexpr std::string_view kDecodedPrefix = "Process that hung the shutdown: ";
inline constexpr std::string_view kDecodeLatest = "Decode latest stall report";
inline constexpr std::string_view kDecodeAgain = "Decode again";
inline constexpr std::string_view kRevealReport = "Reveal report";
inline constexpr std::string_view kCaveatTitle = "What this can't see";
inline constexpr std::string_view kCaveatText =
    "There's no system API that names the restart blocker with certainty, so this ranks evidence "
    "rather than giving one guaranteed answer. And if your Mac is fully frozen—spinning beachball, "
    "screen unresponsive—you won't be able to open this app at all. It's built for the common case: "
    "you hit Restart, it quietly didn't happen, and the Mac is otherwise working.";

// Details
inline constexpr std::string_view kAssertionsHeading = "pmset -g assertions";
inline constexpr std::string_view kSettingsHeading = "pmset -g";
inline constexpr std::string_view kNoOutput = "(no output)";

// A saved listing shown in place of the live reading
inline constexpr std::string_view kShowingPrefix = "Showing ";
inline constexpr std::string_view kShowingCapturedInfix = ", captured ";
inline constexpr std::string_view kOpenSavedListing = "Open Saved Listing…";
inline constexpr std::string_view kOpenSavedListingTitle = "Open Saved Listing";
inline constexpr std::string_view kListingFilesFilter = "Text files (*.txt)";
inline constexpr std::string_view kAllFilesFilter = "All files (*)";
// "Couldn’t open “name.txt”: " and then what went wrong.
inline constexpr std::string_view kOpenFailedPrefix = "Couldn’t open “";
inline constexpr std::string_view kOpenFailedInfix = "”: ";
inline constexpr std::string_view kOpenFailedFolder = "it’s a folder, not a saved listing.";
inline constexpr std::string_view kOpenFailedTooLargePrefix = "it’s larger than ";  // then "64 MiB."

// Menu
inline constexpr std::string_view kFileMenu = "File";
inline constexpr std::string_view kCheckForUpdates = "Check for Updates…";
inline constexpr std::string_view kAboutLullwick = "About Lullwick";
inline constexpr std::string_view kQuitLullwick = "Quit Lullwick";

}  // namespace lullwick::ui::texts
