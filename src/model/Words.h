#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "model/ProcessInfo.h"
#include "model/SettingsPane.h"

namespace lullwick {

// A place in the system's settings the Summary points to; the desktop seam opens it.
struct SettingsLink {
    std::string label;
    SettingsPane pane;
};

// A piece of a Details line in one style: the theme's colour name and weight.
struct TextRun {
    std::string text;
    std::string color;
    bool bold = false;

    bool operator==(const TextRun&) const = default;
};
using LineRuns = std::vector<TextRun>;

// Every text of the screens and reports that depends on the platform a reading came
// from, and the few choices of what its reports hold. Each platform fills one
// (mac/MacWords.cpp, linux/LinuxWords.cpp); readings, sources and analyses carry theirs,
// and the shared layers only render them.
struct Words {
    // ---- Reports and JSON
    std::string_view originKey;       // JSON "origin"
    std::string_view liveSourceName;  // JSON "source" of a live reading
    std::string_view headlineClear;   // nothing blocks any kind of sleep
    // Nothing found blocks sleep, but some sources were not seen: then their names and ".".
    std::string_view headlineClearUnseen;
    // After a blocking headline when some sources were not seen: then their names and ".".
    std::string_view unseenSentence;
    bool summaryReportHeadline = false;  // the Summary report names its verdict under the date
    std::string_view reportOthersHeading;   // the rows that block nothing; empty: not listed
    std::string_view reportSourcesHeading;  // the sources read; empty: not listed
    // The platform's catalogue of well-known processes, for rows that bring no texts of
    // their own: the entry for a process name, or null. Null where rows always bring them.
    const ProcessInfo* (*catalogue)(std::string_view processName) = nullptr;

    // Copy also works without a reading: the Summary's error, the Restart tab's analysis.
    // False: Copy needs a reading, whichever tab shows.
    bool copyWithoutReading = false;

    // ---- Window header and Summary
    std::string_view reading;  // header and Summary placeholder while reading
    std::string_view clickRefresh;
    // The status after a reading that failed; empty: clickRefresh says it.
    std::string_view readingFailed;
    std::string_view summaryIntro;
    std::array<std::string_view, 3> kindExplanations;  // in allSleepKinds order
    std::string_view othersTitle;
    std::string_view othersExplanation;
    std::string_view openMonitor;  // the system monitor's button
    std::string_view openMonitorRowHelp;
    std::string_view whereToLookNextText;
    std::string_view monitorTip;
    std::string_view caveatTitle;  // the Summary's blind spots; empty where there are none to name
    std::string_view caveatText;
    std::vector<SettingsLink> settingsLinks;
    // Said under the links when the one clicked has no settings app here to open.
    std::string_view settingsAppMissing;

    // ---- Details
    // What the Details lines' colours mean, said in words above them; empty: none.
    std::string_view detailsLegend;
    // The blocks of a reading that brings no sections of its own, and of a missing one.
    std::string_view assertionsHeading;
    std::string_view settingsHeading;
    // How a line of the Details blocks is drawn.
    LineRuns (*detailsLine)(std::string_view line) = nullptr;

    // ---- Restart
    std::string_view restartIntro;
    std::string_view analyzing;
    std::string_view restartCaveatTitle;
    std::string_view restartCaveatText;
    std::string_view decodeLatest;  // the action of the card below
    std::string_view decodeAgain;
    std::string_view decodeCardSource;     // the source of the card that carries the action
    std::string_view decodedPrefix;        // before the decoded line on screen
    std::string_view decodedReportPrefix;  // the same in the Restart report
    // In the Restart report a detail's blank line is left empty; false: indented as every
    // line of it (two spaces).
    bool restartReportBareBlankLines = false;
    std::string_view verdictIncomplete;    // nothing found, but some evidence was not seen
    // The verdict when more than one finding is likely; empty: the one-cause verdict stands.
    std::string_view verdictLikelyMany;

    // ---- Watching (`lullwick-report watch`): "HOLDER is now blocking KINDS: “REASON”"
    std::string_view watchStarted;        // after the first reading, before any change
    std::string_view watchNowBlocking;    // between the holder and the kinds
    std::string_view watchNowHolding;     // a new row that blocks no kind of sleep
    std::string_view watchReleased;       // after the holder of a row that is gone
    std::string_view watchUnwatched;      // before the sources that can't be watched just now
    std::string_view watchWatchedAgain;   // all of them can again
};

}  // namespace lullwick
