#pragma once

#include <string_view>

// The fixed texts of the window that are the same whatever the reading's platform; the
// platform's own are its Words. Kept in one place so the screens and their tests agree
// on every character.
namespace lullwick::ui::texts {

// Header
inline constexpr std::string_view kTitle = "Lullwick";
inline constexpr std::string_view kLastChecked = "Last checked {time}";
// While the window follows changes: the time of the latest reading, and the sources the
// watch cannot follow just now, each with why.
inline constexpr std::string_view kWatching = "Watching \u00b7 updated {time}";
inline constexpr std::string_view kWatchingNotAll = "Watching \u00b7 updated {time} \u00b7 not watched: {sources}";
// The mark on a row that a live change just brought, and its tooltip.
inline constexpr std::string_view kNewRowBadge = "New";
inline constexpr std::string_view kNewRowHelp = "This appeared while the window was open, a moment ago.";
inline constexpr std::string_view kCopy = "Copy";
inline constexpr std::string_view kCopyHelp = "Copy the current tab's text to the clipboard";
// Said to a screen reader once Copy has put the "{tab}" ("Summary") on the clipboard.
inline constexpr std::string_view kCopiedTab = "{tab} copied to the clipboard.";
inline constexpr std::string_view kRefresh = "Refresh";
inline constexpr std::string_view kRefreshHelp = "Read everything again now";

// Summary
inline constexpr std::string_view kBlocker = "{count} blocker";  // a section's count of one
inline constexpr std::string_view kBlockers = "{count} blockers";
inline constexpr std::string_view kOrderToggle = "Show what isn’t blocked first";
inline constexpr std::string_view kNotBlocked = "Not blocked.";
// After a section's title, to a screen reader, where the header shows no count.
inline constexpr std::string_view kNotBlockedSpoken = "not blocked";
inline constexpr std::string_view kWhereToLookNext = "Where to look next";

// Restart
inline constexpr std::string_view kAnalyze = "Analyze";
inline constexpr std::string_view kAnalyzeAgain = "Analyze again";
inline constexpr std::string_view kChecked = "Checked {time}";
inline constexpr std::string_view kRestartHint = "Click Analyze to check what's holding up a restart right now.";
inline constexpr std::string_view kRevealReport = "Reveal report";
inline constexpr std::string_view kFindingsSpoken = "Findings";  // the cards' list, to a reader

// Details
inline constexpr std::string_view kNoOutput = "(no output)";
// Under the lines the Details tab lays out of a very long reading; {lines} is how many more.
inline constexpr std::string_view kDetailsOneNotShown =
    "1 more line isn’t shown here. Copy puts the whole tab on the clipboard.";
inline constexpr std::string_view kDetailsNotShown =
    "{lines} more lines aren’t shown here. Copy puts the whole tab on the clipboard.";

// What a screen reader hears of the controls beyond their visible text.
inline constexpr std::string_view kDetailsHeadingSpoken = "heading";  // after a Details heading
inline constexpr std::string_view kForInfix = " for ";  // "Open System Monitor for Nightly backup"

// A saved listing shown in place of the live reading
inline constexpr std::string_view kShowing = "Showing {name}, captured {time}";
// On the Restart tab while a saved reading is shown: its evidence is never the file's.
inline constexpr std::string_view kRestartFromThisComputer =
    "The Summary and Details show “{name}”. Restart evidence isn’t in saved readings: what Analyze finds comes "
    "from this computer, now.";
inline constexpr std::string_view kOpenSavedListing = "Open Saved Listing…";
inline constexpr std::string_view kOpenSavedListingTitle = "Open Saved Listing";
inline constexpr std::string_view kListingFilesFilter = "Text files (*.txt)";
inline constexpr std::string_view kAllFilesFilter = "All files (*)";
// The window's own chooser, where the desktop has none to offer.
inline constexpr std::string_view kUpOneFolder = "Up one folder";
inline constexpr std::string_view kFolderField = "Folder";
inline constexpr std::string_view kFileTypeField = "File type";
inline constexpr std::string_view kFolderItem = "{name}, folder";
inline constexpr std::string_view kOpenButton = "Open";
inline constexpr std::string_view kCancelButton = "Cancel";
// "Couldn’t open “name.txt”: it’s a folder, not a saved listing.": {problem} is one of
// those below, or the system's words.
inline constexpr std::string_view kOpenFailed = "Couldn’t open “{name}”: {problem}.";
inline constexpr std::string_view kOpenFailedFolder = "it’s a folder, not a saved listing";
inline constexpr std::string_view kOpenFailedNotAFile = "it’s a device or a pipe, not a saved listing";
inline constexpr std::string_view kOpenFailedTooLarge = "it’s larger than {size}";  // "64 MiB"

// Menu
inline constexpr std::string_view kFileMenu = "File";
inline constexpr std::string_view kCheckForUpdates = "Check for Updates…";
inline constexpr std::string_view kAboutLullwick = "About Lullwick";
inline constexpr std::string_view kQuitLullwick = "Quit Lullwick";

}  // namespace lullwick::ui::texts
