#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Presentation.h"
#include "ui/UiTexts.h"

// The Details tab's rich text, made from the Details sources without Qt: a pure function
// of its inputs, so it can be made away from the interface thread.
namespace lullwick::ui {

// Lines go into paragraphs of this many, one line break apart. Qt draws only the
// paragraphs of a long text in view, but looks for them through every paragraph on each
// frame of a scroll: a paragraph a line took 22 ms a frame for the Details of 10,000
// entries.
inline constexpr int kLinesAParagraph = 64;

// The lines (and table rows) the tab lays out at most. A listing is a few dozen lines;
// one of tens of thousands would hold the window up while Qt lays it out, and the tab
// says how many more there are instead, which Copy still takes whole.
inline constexpr std::size_t kDetailsShownLines = 1000;

// What the document looks like and says besides the sources.
struct DetailsStyle {
    // The adapters' named colours (Presentation.h), resolved for the light or dark
    // appearance as opaque "#rrggbb"; a name without one of its own is primary.
    std::string primary;
    std::string secondary;
    std::string tertiary;
    std::string accent;
    std::string red;
    std::string orange;
    std::string green;
    std::string blue;
    // The window's own font, for the headings, the legend and "(no output)".
    std::string fontFamily;
    int headlinePixels = 0;
    int bodyPixels = 0;
    // The width of one character of the listings' fixed-pitch font, and the room a
    // table has across, in pixels: a table's columns are fitted with them.
    double characterWidth = 0;
    double tableWidth = 0;
    // Said above the sections (none when empty), and in a section without output.
    std::string legend;
    std::string noOutput;
    int linesAParagraph = kLinesAParagraph;
    std::size_t shownLines = kDetailsShownLines;
    // Said after the lines laid out, when there are more: one, or {lines} of them.
    std::string oneNotShown = std::string(texts::kDetailsOneNotShown);
    std::string notShown = std::string(texts::kDetailsNotShown);

    bool operator==(const DetailsStyle&) const = default;
};

// The whole tab: the legend, then each section's heading and its table and lines, or
// "(no output)", up to `shownLines` lines and rows in all, then how many more there are.
// The sources' texts are read, not kept. With `spoken`, also each line of the document as
// a screen reader says it, in the document's order: a heading says it is one, and a line
// drawn in a colour says what the colour means (the platform's detailsMeanings).
std::string detailsDocument(const std::vector<DetailsSource>& sources, const DetailsStyle& style,
                            std::vector<std::string>* spoken = nullptr);

// A Details line as a screen reader says it: its text, then its meaning.
std::string spokenLine(const DetailsSource& source, const LineRuns& runs);

// Whether the document holds a table, and so depends on the table's room.
bool detailsHaveTable(const std::vector<DetailsSource>& sources);

// `text` with &, <, > and " written as entities, as rich text reads it back.
void appendEscaped(std::string& html, std::string_view text);

// The widths of a table's columns, in pixels, from the widest cell of each in characters:
// each column as wide as its widest cell when the table fits `available` with `spacing`
// between columns; otherwise the widest columns give way first, down to four characters,
// and their cells wrap.
std::vector<double> fitColumns(const std::vector<std::size_t>& chars, double available, double charWidth,
                               double spacing);

}  // namespace lullwick::ui
