#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Assertion.h"
#include "base/DateFormat.h"
#include "base/SavedFile.h"
#include "base/Types.h"
#include "model/RestartTypes.h"

// What the screens show, computed without Qt so every text, order, enabled state and
// colour choice can be tested directly. Colours are names ("primary", "secondary",
// "tertiary", "accent", "red", "orange", "green", "blue") that the QML theme resolves
// for the light or dark appearance; icons are symbol names that the symbol table maps.
namespace lullwick::ui {

// ---- Window header -------------------------------------------------------------------

struct HeaderState {
    std::string statusText;
    bool spinnerShown = false;
    bool copyEnabled = false;
    bool refreshEnabled = false;
};

// `savedListingName`: the file shown in place of the live reading, if any.
HeaderState headerState(const std::optional<Timestamp>& capturedAt, bool isFetching,
                        const LocaleSettings& locale = {}, ReadingOrigin origin = ReadingOrigin::macOSListing,
                        const std::optional<std::string>& savedListingName = std::nullopt);

// The error box's sentence for a saved listing that could not be opened:
// "Couldn’t open “big.txt”: it’s larger than 64 MiB."
std::string openFailureMessage(const SavedFileError& error);
// "64 MiB", "16 KiB", "100 bytes": the size limit as the error names it.
std::string sizeText(std::uintmax_t bytes);

// ---- Words ---------------------------------------------------------------------------

// The texts of the window that name the platform, for a reading of either origin.
struct ScreenWords {
    std::string_view reading;            // header and Summary placeholder while reading
    std::string_view clickRefresh;
    std::string_view summaryIntro;
    std::string_view othersTitle;
    std::string_view othersExplanation;
    std::string_view openMonitor;        // the system monitor's button
    std::string_view openMonitorRowHelp;
    std::string_view whereToLookNextText;
    std::string_view monitorTip;
    std::string_view caveatTitle;  // the Summary's blind spots; empty where there are none to name
    std::string_view caveatText;
    std::string_view assertionsHeading;
    std::string_view settingsHeading;
    // The Restart tab.
    std::string_view restartIntro;
    std::string_view analyzing;
    std::string_view restartCaveatTitle;
    std::string_view restartCaveatText;
    std::string_view decodeLatest;  // the stall card's action
    std::string_view decodeAgain;
    std::string_view decodedPrefix;  // before the decoded line; Linux's line speaks for itself
};
const ScreenWords& screenWords(ReadingOrigin origin);

// ---- Summary -------------------------------------------------------------------------

// "1 blocker", "2 blockers".
std::string blockerCountText(std::size_t count);
std::string_view kindExplanation(SleepKind kind, ReadingOrigin origin = ReadingOrigin::macOSListing);

struct BlockerRow {
    std::string title;
    std::string heldText;
    std::string heldHelp;
    std::string processName;      // the medium-weight start of the process line
    std::string processLineRest;  // everything after it
    std::optional<std::string> createdForLine;
    std::optional<std::string> explanation;
    std::optional<std::string> callToAction;
    std::string pidToCopy;  // decimal; empty when the holder has no known pid
};

BlockerRow blockerRow(const Assertion& assertion, const ResolvedNames& names);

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
    Label icon;                // symbol and colour of the header icon (text empty)
    std::string countText;     // empty when nothing blocks the kind
    std::vector<const Assertion*> entries;  // the rows' assertions, in the snapshot given
    std::vector<BlockerRow> rows;
};

struct OtherAssertionsSection {
    std::string title;
    std::string countText;
    std::string explanation;
    std::vector<const Assertion*> entries;
    std::vector<BlockerRow> rows;
};

struct SummaryScreen {
    ReadingOrigin origin = ReadingOrigin::macOSListing;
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

struct SettingsLink {
    std::string label;
    std::string url;
};
const std::vector<SettingsLink>& settingsLinks(ReadingOrigin origin = ReadingOrigin::macOSListing);

// ---- Restart -------------------------------------------------------------------------

struct SeverityLook {
    std::string symbol;
    std::string color;
    std::string badge;
};
SeverityLook severityLook(RestartSeverity severity);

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

RestartScreen restartScreen(const std::optional<RestartAnalysis>& analysis, bool isAnalyzing,
                            bool isDecoding, const LocaleSettings& locale = {},
                            ReadingOrigin origin = ReadingOrigin::macOSListing);

// Analyze's shortcut works only while the Restart tab shows and its button is enabled.
bool analyzeShortcutEnabled(bool restartTabShown, bool isAnalyzing);

// ---- Details -------------------------------------------------------------------------

struct TextRun {
    std::string text;
    std::string color;
    bool bold = false;

    bool operator==(const TextRun&) const = default;
};
using LineRuns = std::vector<TextRun>;

std::optional<std::string> colorForKnownType(std::string_view line);
LineRuns renderedLine(std::string_view line);
std::vector<LineRuns> coloredText(std::string_view raw);
// A line of a Linux listing: column headings bold, block locks and the desktop's
// sleep-holding inhibitors orange, delay locks blue, the rest plain.
LineRuns renderedLinuxLine(std::string_view line);

struct DetailsSection {
    std::string heading;
    std::optional<std::vector<LineRuns>> lines;  // absent: "(no output)"
};

std::vector<DetailsSection> detailsScreen(const std::optional<AssertionsSnapshot>& snapshot,
                                          std::string_view settingsRaw);

// The same screen before its lines are coloured, so a list can colour only the lines it
// shows: each section's heading and text, split and coloured by the two calls below. The
// texts are views into the snapshot and the settings text given, which the caller keeps.
struct DetailsSource {
    std::string heading;
    std::optional<std::string_view> text;  // absent: "(no output)"
    bool linuxLines = false;
    bool operator==(const DetailsSource&) const = default;
};
std::vector<DetailsSource> detailsSources(const AssertionsSnapshot* snapshot, std::string_view settingsRaw);
// Views into the source's text, one per row.
std::vector<std::string_view> detailsLines(const DetailsSource& source);
LineRuns detailsLine(const DetailsSource& source, std::string_view line);

// ---- Tabs ----------------------------------------------------------------------------

enum class Tab { summary, restart, details };
std::string_view rawValue(Tab tab);
std::optional<Tab> tabFromRawValue(std::string_view raw);

}  // namespace lullwick::ui
