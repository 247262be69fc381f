#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Assertion.h"
#include "base/DateFormat.h"
#include "base/SavedFile.h"
#include "model/SavedReading.h"
#include "base/Types.h"
#include "model/RestartTypes.h"
#include "ui/Looks.h"

// What the screens show, computed without Qt so every text, order, enabled state and
// colour choice can be tested directly. Colours are names ("primary", "secondary",
// "tertiary", "accent", "red", "orange", "green", "blue") that the QML theme resolves
// for the light or dark appearance; icons are symbol names that the symbol table maps.
// Which state gets which of them is the looks' (ui/Looks.h).
namespace lullwick::ui {

// ---- Window header -------------------------------------------------------------------

struct HeaderState {
    std::string statusText;
    bool spinnerShown = false;
    bool copyEnabled = false;
    bool refreshEnabled = false;
};

// Whether Copy has something to take: the reading, or, where the words allow it, what
// the shown tab has without one (`tabHasText`: an error, an analysis). The header's
// button and the copy itself both follow it.
bool copyAllowed(bool hasReading, bool tabHasText, const Words& words);

// `savedListingName`: the file shown in place of the live reading, if any.
// `lastReadingFailed`: the last reading ended in an error. `tabHasText`: the shown tab has
// something to copy without a reading (an error, an analysis), which Copy takes where the
// words allow it. `watching`: the window follows the live reading, with the sources it
// cannot follow just now (each with why); absent when it does not.
HeaderState headerState(const std::optional<Timestamp>& capturedAt, bool isFetching,
                        const LocaleSettings& locale, const Words& words,
                        const std::optional<std::string>& savedListingName = std::nullopt,
                        bool lastReadingFailed = false, bool tabHasText = false,
                        const std::optional<std::vector<std::string>>& watching = std::nullopt);

// The error box's sentence for a saved listing that could not be opened:
// "Couldn’t open “big.txt”: it’s larger than 64 MiB."
std::string openFailureMessage(const savedreading::OpenError& error);
// "64 MiB", "16 KiB", "100 bytes": the size limit as the error names it.
std::string sizeText(std::uintmax_t bytes);

// ---- Summary -------------------------------------------------------------------------

// "1 blocker", "2 blockers".
std::string blockerCountText(std::size_t count);
std::string_view kindExplanation(SleepKind kind, const Words& words);

struct BlockerRow {
    std::string title;
    std::string heldText;
    std::string heldHelp;
    std::string processName;      // the medium-weight start of the process line
    std::string processLineRest;  // everything after it
    std::optional<std::string> reasonLine;  // a filed row's own reason, when the title isn't it
    std::optional<std::string> createdForLine;
    std::optional<std::string> explanation;
    std::optional<std::string> callToAction;
    std::string pidToCopy;  // decimal; empty when the holder has no known pid
};

BlockerRow blockerRow(const Assertion& assertion, const ResolvedNames& names, const Words& words);

struct Label {
    std::string text;
    std::string symbol;
    std::string color;
};

struct SleepSection {
    SleepKind kind = SleepKind::idleSystem;
    std::string key;  // kindKey(kind): what the screen keeps its open state under
    std::string title;
    std::string explanation;
    bool blocked = false;
    SectionLook look;
    std::string countText;     // empty when nothing blocks the kind
    std::vector<const Assertion*> entries;  // the rows' assertions, in the snapshot given
    std::vector<BlockerRow> rows;
};

struct OtherAssertionsSection {
    std::string title;
    std::string countText;
    std::string explanation;
    SectionLook look;
    std::vector<const Assertion*> entries;
    std::vector<BlockerRow> rows;
};

struct SummaryScreen {
    const Words* words = nullptr;  // the reading's; null when there is none
    std::optional<std::string> errorMessage;
    bool showsReading = false;  // the placeholder while the first reading is on its way
    bool showsSnapshot = false;
    Label headline;
    std::vector<SleepSection> sections;  // in display order
    std::optional<OtherAssertionsSection> others;
};

SummaryScreen summaryScreen(const std::optional<AssertionsSnapshot>& snapshot,
                            const std::optional<std::string>& errorMessage, const ResolvedNames& names,
                            bool showNonBlockedFirst);
// The same screen with each section's entries but no row texts, for a list that makes
// a row's texts only when it is shown (blockerRow of an entry).
SummaryScreen summaryLayout(const AssertionsSnapshot* snapshot, const std::optional<std::string>& errorMessage,
                            bool showNonBlockedFirst);

// ---- Restart -------------------------------------------------------------------------

struct FindingCard {
    std::string title;
    SeverityLook severity;
    std::string detail;
    std::optional<std::string> advice;
    std::string source;
    bool isStall = false;  // carries the decode and reveal controls
};

struct StallControls {
    std::optional<std::string> decodedLine;  // "Process that hung the shutdown: " + text
    bool decodeSpinner = false;
    bool decodeEnabled = true;
    std::string decodeLabel;  // empty while the spinner shows
    std::string decodeName;   // what a screen reader calls the button, spinner or not
    std::optional<std::string> revealPath;
};

struct RestartScreen {
    std::string analyzeLabel;
    bool analyzeEnabled = true;
    bool spinnerShown = false;
    std::string statusText;  // beside the button; may be empty
    bool showsAnalysis = false;
    bool showsHint = false;
    Label verdict;
    std::vector<FindingCard> cards;
    StallControls stall;
};

// `words`: the source's, for the screen before any analysis.
RestartScreen restartScreen(const std::optional<RestartAnalysis>& analysis, bool isAnalyzing,
                            bool isDecoding, const LocaleSettings& locale, const Words& words);

// Analyze's shortcut works only while the Restart tab shows and its button is enabled.
bool analyzeShortcutEnabled(bool restartTabShown, bool isAnalyzing);

// ---- Details -------------------------------------------------------------------------

struct DetailsSection {
    std::string heading;
    std::optional<std::vector<LineRuns>> lines;  // absent: "(no output)"
};

// `words` name the blocks of a reading that brings none of its own, and of a missing one.
std::vector<DetailsSection> detailsScreen(const std::optional<AssertionsSnapshot>& snapshot,
                                          std::string_view settingsRaw, const Words& words);

// The same screen before its lines are coloured, so a list can colour only the lines it
// shows: each section's heading and text, split and coloured by the two calls below. The
// texts are views into the snapshot and the settings text given, which the caller keeps.
struct DetailsSource {
    std::string heading;
    std::optional<std::string_view> text;  // absent: "(no output)"
    bool sectionLines = false;  // a block the reading brought, its last line feed its own
    const Words* words = nullptr;  // which draw its lines
    // The text's first lines as table cells, when it opens with a table.
    std::vector<std::vector<std::string>> tableRows;
    bool operator==(const DetailsSource&) const = default;
};
std::vector<DetailsSource> detailsSources(const AssertionsSnapshot* snapshot, std::string_view settingsRaw,
                                          const Words& words);
// Views into the source's text, one per row.
std::vector<std::string_view> detailsLines(const DetailsSource& source);
LineRuns detailsLine(const DetailsSource& source, std::string_view line);

// ---- Tabs ----------------------------------------------------------------------------

enum class Tab { summary, restart, details, history };
std::string_view rawValue(Tab tab);
std::optional<Tab> tabFromRawValue(std::string_view raw);

}  // namespace lullwick::ui
