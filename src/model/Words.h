#pragma once

#include <array>
#include <optional>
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

// What a Details line drawn in a colour (and weight) means, in words: what a screen reader
// says after the line, where the screen shows its colour.
struct DetailsMeaning {
    std::string_view color;
    bool bold = false;
    std::string_view words;
};

// A heading and the paragraph under it.
struct TitledText {
    std::string_view title;
    std::string_view text;
};

// Every text of the screens and reports that depends on the platform a reading came
// from. A sentence with places ("{holder}") is filled with text::filled. A text one
// platform has no use for is optional and left out, never given as an empty string;
// every other one must be given.
struct PlatformTexts {
    // ---- Reports and JSON
    std::string_view liveSourceName;  // JSON "source" of a live reading
    std::string_view headlineClear;   // nothing blocks any kind of sleep
    // Nothing found blocks sleep, but some sources were not seen: "{sources}" names them.
    std::optional<std::string_view> headlineClearUnseen = std::nullopt;
    // After a blocking headline when some sources were not seen: "{sources}" names them.
    std::optional<std::string_view> unseenSentence = std::nullopt;
    // A platform whose readings have blind spots: the headline when nothing listed blocks
    // sleep, in place of headlineClear, and the sentence after any all-clear that names
    // the "{spots}".
    std::optional<std::string_view> headlineClearListed = std::nullopt;
    std::optional<std::string_view> blindSpotsSentence = std::nullopt;
    // The Summary report's lists of the rows that block nothing, and of the sources read,
    // under these headings; without one that list is left out.
    std::optional<std::string_view> reportOthersHeading = std::nullopt;
    std::optional<std::string_view> reportSourcesHeading = std::nullopt;

    // ---- Window header and Summary
    std::string_view reading;  // header and Summary placeholder while reading
    std::string_view clickRefresh;
    // The status after a reading that failed; without it clickRefresh says it.
    std::optional<std::string_view> readingFailed = std::nullopt;
    std::string_view summaryIntro;
    std::array<std::string_view, 3> kindExplanations;  // in allSleepKinds order
    std::string_view othersTitle;
    std::string_view othersExplanation;
    std::string_view openMonitor;  // the system monitor's button
    std::string_view openMonitorRowHelp;
    std::string_view whereToLookNextText;
    std::string_view monitorTip;
    // The Summary's blind spots, where there are some to name.
    std::optional<TitledText> summaryCaveat = std::nullopt;
    std::vector<SettingsLink> settingsLinks;
    // Said under the links when the one clicked has no settings app here to open.
    std::optional<std::string_view> settingsAppMissing = std::nullopt;

    // ---- Details
    // What the Details lines' colours mean, said in words above them.
    std::optional<std::string_view> detailsLegend = std::nullopt;
    // The same, line by line, for a screen reader; a line in a colour not listed has no
    // meaning to say.
    std::vector<DetailsMeaning> detailsMeanings;
    // The blocks of a reading that brings no sections of its own, and of a missing one.
    std::string_view assertionsHeading;
    std::string_view settingsHeading;

    // ---- Restart
    std::string_view restartIntro;
    std::string_view analyzing;
    TitledText restartCaveat;
    std::string_view decodeLatest;  // the action of the card below
    std::string_view decodeAgain;
    std::string_view decodeCardSource;  // the source of the card that carries the action
    std::string_view decodedLine;        // the decoded "{process}" on screen
    std::string_view decodedReportLine;  // the same in the Restart report
    // Nothing found, but some evidence was not seen.
    std::optional<std::string_view> verdictIncomplete = std::nullopt;
    // The verdict when more than one finding is likely; without it the one-cause verdict stands.
    std::optional<std::string_view> verdictLikelyMany = std::nullopt;

    // ---- Watching (`lullwick-report watch`)
    std::string_view watchStarted;  // after the first reading, before any change
    // A new row: "{holder}" and the "{kinds}" of sleep it blocks, with its "{reason}" when
    // it gives one.
    std::string_view watchNowBlocking;
    std::string_view watchNowBlockingBecause;
    // A new row that blocks no kind of sleep.
    std::string_view watchNowHolding;
    std::string_view watchNowHoldingBecause;
    std::string_view watchReleased;      // the "{holder}" of a row that is gone
    std::string_view watchUnwatched;     // the "{sources}" that can't be watched just now
    std::string_view watchWatchedAgain;  // all of them can again
    // The "{sources}" a reading missed, their rows kept as last read; then a reading that
    // read every one again.
    std::optional<std::string_view> watchUnread = std::nullopt;
    std::string_view watchReadAgain;
};

// What the reports and the window hold for such a reading.
struct ReportOptions {
    std::string_view originKey;  // JSON "origin": which reading it is; never translated
    bool summaryReportHeadline = false;  // the Summary report names its verdict under the date
    // Copy also works without a reading: the Summary's error, the Restart tab's analysis.
    // Without it Copy needs a reading, whichever tab shows.
    bool copyWithoutReading = false;
    // In the Restart report a detail's blank line is left empty; without it, indented as
    // every line of it (two spaces).
    bool restartReportBareBlankLines = false;
};

// What a platform does for the shared layers, where its readings differ beyond words.
class PlatformBehaviour {
public:
    virtual ~PlatformBehaviour() = default;
    // The platform's catalogue of well-known processes, for rows that bring no texts of
    // their own: the entry for a process name, or null.
    virtual const ProcessInfo* catalogueEntry(std::string_view processName) const = 0;
    // How a line of the Details blocks is drawn.
    virtual LineRuns detailsLine(std::string_view line) const = 0;
};

// Everything a reading's platform brings to the screens and reports: its texts, what
// its reports hold, and what it does. Each platform fills one (mac/MacWords.cpp,
// linux/LinuxWords.cpp); readings, sources and analyses carry theirs, and the shared
// layers only render them.
struct Words {
    PlatformTexts texts;
    ReportOptions options;
    const PlatformBehaviour* behaviour = nullptr;
};

}  // namespace lullwick
