#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Assertion.h"
#include "linux/LinuxReading.h"

// Turns what the Linux services said into the snapshot the Summary, the reports and the
// Details take: each holder classified by the kinds of sleep it keeps awake, duplicates
// dropped, expected helpers set apart, and every text of its row made once.
namespace lullwick::linuxdesktop {

// A row as it is classified, its texts made one by one.
struct ClassifiedRow {
    std::string source;  // "logind", "GNOME session", "KDE power management"
    std::string what;    // logind's what, or the desktop's flags in words
    std::string mode;    // logind's "block" / "delay"; empty for the desktop lists
    std::string standsFor;  // gnome-session's mirror lock stands for the GNOME list
    std::optional<Pid> pid;
    std::string timeHeld;  // "HH:MM:SS"; empty where it isn't known (the note says why)
    SleepKinds blocks;
    bool expectedHelper = false;
    std::string title;
    std::string activity;  // after the holder's name and pid on its process line
    std::optional<std::string> note;  // e.g. a lock of another user's
    // The holder's own reason, quoted, where the title is not made from it (a catalogue
    // entry's headline stands there).
    std::optional<std::string> reasonLine;
    std::optional<std::string> explanation;
    std::optional<std::string> callToAction;
};

// The snapshot's row for one classified holder, its texts kept in `text` as shown text.
Assertion rowOf(const std::shared_ptr<KeptText>& text, ClassifiedRow row, std::string processName,
                std::optional<std::string> reason);

// Rules, in order:
// - logind `sleep` block → idle and all system sleep; `idle` block → idle system sleep
//   (and display sleep when KDE, whose idle handling honours it, is running);
//   `handle-lid-switch` block → all system sleep (closing the lid won't suspend);
//   `shutdown` and the other handle-* keys → no kind of sleep; any delay lock → an
//   expected helper (it only holds a suspend or shutdown back for a moment).
// - GNOME flags: idle (8) → display and idle system sleep; suspend (4) → idle and all
//   system sleep; logout, switch-user and automount → no kind of sleep.
// - KDE flags: screen (4) → display sleep; suspend (1) → idle system sleep; Plasma 5.27
//   lists no flags: a row holds what HasInhibition says the list holds, where that is one
//   policy or the row is the list's only one, else either (filed under both, and it says so).
//   Inhibitions KDE lists as requested but not active block nothing.
// - gnome-session's mirror row in logind ("user session inhibited", who = the user) is
//   left out whenever the GNOME list was read; so are KDE's copies of logind block locks.
AssertionsSnapshot classifyReading(const LinuxReading& reading);

// Where a row of a classified reading came from: its source and its place in that
// source's list of the reading (what the history records beside the row).
struct RowOrigin {
    SourceId source = SourceId::logind;
    std::size_t index = 0;
};
// The same, with each row's origin, in row order.
AssertionsSnapshot classifyReading(const LinuxReading& reading, std::vector<RowOrigin>& origins);

// The reading's flags in words: "idle, suspend".
std::string gnomeFlagWords(std::uint32_t flags);
std::string kdeFlagWords(std::optional<std::uint32_t> flags);

}  // namespace lullwick::linuxdesktop
