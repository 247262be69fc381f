#include <gtest/gtest.h>

#include <QColor>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextTable>

#include <string>
#include <vector>

#include "TestApp.h"
#include "ui/DetailsDocument.h"
#include "ui/DetailsModel.h"
#include "ui/DetailsText.h"
#include "ui/UiTexts.h"

namespace lullwick::ui {
namespace {

// Lines as a listing's words colour them: "!" opens a red bold line; otherwise a "|"
// ends an orange run and a blue one follows; an empty line is one space.
LineRuns testLine(std::string_view line) {
    if (line.empty()) return {{" ", "primary", false}};
    if (line.front() == '!') return {{std::string(line), "red", true}};
    const std::size_t bar = line.find('|');
    if (bar == std::string_view::npos) return {{std::string(line), "primary", false}};
    return {{std::string(line.substr(0, bar)), "orange", false}, {std::string(line.substr(bar + 1)), "blue", false}};
}

class TestBehaviour final : public PlatformBehaviour {
public:
    const ProcessInfo* catalogueEntry(std::string_view) const override { return nullptr; }
    LineRuns detailsLine(std::string_view line) const override { return testLine(line); }
};

const Words& testWords() {
    static const TestBehaviour behaviour;
    static const Words words = [] {
        Words w;
        w.behaviour = &behaviour;
        w.texts.detailsMeanings = {{"orange", false, "holds sleep off"}, {"red", true, "warns"}};
        return w;
    }();
    return words;
}

DetailsStyle testStyle() {
    DetailsStyle style;
    style.primary = "#101010";
    style.secondary = "#202020";
    style.tertiary = "#303030";
    style.accent = "#404040";
    style.red = "#500000";
    style.orange = "#605000";
    style.green = "#007000";
    style.blue = "#000080";
    style.fontFamily = "Sans";
    style.headlinePixels = 13;
    style.bodyPixels = 12;
    style.characterWidth = 7;
    style.tableWidth = 700;
    style.noOutput = "(no output)";
    return style;
}

DetailsSource source(std::string heading, std::optional<std::string_view> text,
                     std::vector<std::vector<std::string>> tableRows = {}) {
    return {std::move(heading), text, true, &testWords(), std::move(tableRows)};
}

// What the text engine makes of the document: each paragraph's text, its lines a
// U+2028 apart, and the colour and weight of each of its runs.
struct ShownRun {
    std::string text;
    std::string colour;
    bool bold = false;
    bool operator==(const ShownRun&) const = default;
};
struct Paragraph {
    std::string text;
    std::vector<ShownRun> runs;
    qreal topMargin = 0;
    bool inTable = false;
};

std::vector<Paragraph> paragraphs(const std::string& html) {
    uitest::ensureApplication();
    QTextDocument document;
    document.setHtml(QString::fromStdString(html));
    std::vector<Paragraph> result;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        Paragraph paragraph{block.text().toStdString(), {}, block.blockFormat().topMargin(),
                            QTextCursor(block).currentTable() != nullptr};
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            paragraph.runs.push_back({it.fragment().text().toStdString(),
                                      format.foreground().color().name().toStdString(),
                                      format.fontWeight() >= QFont::Bold});
        }
        result.push_back(std::move(paragraph));
    }
    return result;
}

// Whatever a line, a heading or a cell holds reaches the screen as text: markup
// characters, entities, quotes, and the outside bytes a tool may print, which show as
// the replacement character or a space and never as terminal control.
TEST(DetailsDocument, EveryTextReadsBackAsWrittenAndNeverAsMarkup) {
    struct Case {
        std::string name;
        std::string heading;
        std::string line;
        std::vector<ShownRun> runs;  // of the line, as read back
    };
    const std::vector<Case> cases{
        {"markup characters", "pmset <-g> & \"co\"", "<b>bold</b> & \"quoted\" 'single'",
         {{"<b>bold</b> & \"quoted\" 'single'", "#101010", false}}},
        {"entities stay as written", "&amp;", "&lt;tag&gt; &amp; &quot;",
         {{"&lt;tag&gt; &amp; &quot;", "#101010", false}}},
        {"each run its colour", "h", "Sleep <1>|held & \"kept\"",
         {{"Sleep <1>", "#605000", false}, {"held & \"kept\"", "#000080", false}}},
        {"a red bold line", "h", "!Prevent<Sleep>", {{"!Prevent<Sleep>", "#500000", true}}},
        {"ill-formed bytes", "h", "a\xff\xfe<b", {{"a\xEF\xBF\xBD\xEF\xBF\xBD<b", "#101010", false}}},
        {"terminal control", "h", "\x1b[31mred\x07", {{" [31mred ", "#101010", false}}},
        {"non-ASCII", "h", "caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80",
         {{"caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80", "#101010", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = c.line + "\n";
        const std::vector<Paragraph> shown = paragraphs(detailsDocument({source(c.heading, text)}, testStyle()));
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0].text, c.heading);
        ASSERT_EQ(shown[0].runs.size(), 1u);
        EXPECT_TRUE(shown[0].runs[0].bold);
        EXPECT_EQ(shown[1].runs, c.runs);
    }

    // A table's cells, and its lines after it, the same way.
    const std::string cell = "<i>&\"x\"\xff";
    const std::vector<Paragraph> table = paragraphs(
        detailsDocument({source("h", "A B\n" + cell + " y\n\n1 listed.\n", {{"A", "B"}, {cell, "y"}})}, testStyle()));
    std::vector<std::string> texts;
    for (const Paragraph& p : table) texts.push_back(p.text);
    // (The text engine keeps an empty block after a table.)
    EXPECT_EQ(texts, (std::vector<std::string>{"h", "A", "B", "<i>&\"x\"\xEF\xBF\xBD", "y", "",
                                               " \xE2\x80\xA8" "1 listed."}));
}

// A screen reader gets the document line for line, each line with what its colour
// means: the legend, the headings, a table's rows (as their listing's line), the lines,
// "(no output)" and how many more there are, in the document's order and number.
TEST(DetailsDocument, EachLineIsSpokenWithItsMeaning) {
    const std::string heading = ", " + std::string(texts::kDetailsHeadingSpoken);
    struct Case {
        std::string name;
        std::vector<DetailsSource> sources;
        std::size_t shownLines;
        std::vector<std::string> spoken;
    };
    const std::vector<Case> cases{
        {"lines, their meanings, no output",
         {source("h1", "plain\nHeld <1> |quoted \n!Alarm\n\n"), source("h2", std::nullopt)},
         100,
         {"The legend.", "h1" + heading, "plain", "Held <1> quoted, holds sleep off", "!Alarm, warns", " ", "h2" + heading,
          "(no output)"}},
        {"a table's rows, then the lines after it",
         {source("locks", "A B\nx|y\n\n1 listed.\n", {{"A", "B"}, {"x|y"}})},
         100,
         {"The legend.", "locks" + heading, "A B", "xy, holds sleep off", " ", "1 listed."}},
        {"cut off",
         {source("h1", "a\nb\nc\n")},
         2,
         {"The legend.", "h1" + heading, "a", "b",
          "1 more line isn’t shown here. Copy puts the whole tab on the clipboard."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DetailsStyle style = testStyle();
        style.legend = "The legend.";
        style.shownLines = c.shownLines;
        std::vector<std::string> spoken;
        const std::string html = detailsDocument(c.sources, style, &spoken);
        EXPECT_EQ(spoken, c.spoken);
        // Line for line the document's own lines, so a caret carries over.
        uitest::ensureApplication();
        QTextDocument document;
        document.setHtml(QString::fromStdString(html));
        EXPECT_EQ(documentLineStarts(&document).size(), spoken.size());
    }
}

// Lines go into paragraphs of 64, one line break apart, and none is lost or repeated
// where one paragraph ends and the next begins.
TEST(DetailsDocument, LinesGoIntoParagraphsOfAFixedSize) {
    struct Case {
        int lines;
        int linesAParagraph;
        std::vector<int> sizes;
    };
    const std::vector<Case> cases{
        {1, kLinesAParagraph, {1}},   {63, kLinesAParagraph, {63}},     {64, kLinesAParagraph, {64}},
        {65, kLinesAParagraph, {64, 1}}, {129, kLinesAParagraph, {64, 64, 1}}, {7, 3, {3, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lines) + " lines");
        std::string text;
        for (int i = 0; i < c.lines; ++i) text += "line " + std::to_string(i) + "\n";
        DetailsStyle style = testStyle();
        style.linesAParagraph = c.linesAParagraph;
        const std::vector<Paragraph> shown = paragraphs(detailsDocument({source("h", text)}, style));
        std::vector<int> sizes;
        std::vector<std::string> lines;
        for (std::size_t p = 1; p < shown.size(); ++p) {
            const QStringList split = QString::fromStdString(shown[p].text).split(QChar::LineSeparator);
            sizes.push_back(static_cast<int>(split.size()));
            for (const QString& line : split) lines.push_back(line.toStdString());
            // Consecutive paragraphs follow one another with no space between them.
            EXPECT_EQ(shown[p].topMargin, 0);
        }
        EXPECT_EQ(sizes, c.sizes);
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.lines));
        for (int i = 0; i < c.lines; ++i) EXPECT_EQ(lines[static_cast<std::size_t>(i)], "line " + std::to_string(i));
    }
}

// A reading of tens of thousands of lines would hold the window up while it is laid out:
// the tab lays out so many lines and table rows in all, across its sections, then says
// how many more there are.
TEST(DetailsDocument, AVeryLongReadingIsLaidOutUpToItsLimitAndSaysHowMuchMore) {
    std::string rows;
    for (int i = 0; i < 4; ++i) rows += "row " + std::to_string(i) + "\n";
    const std::string withTable = rows + "\n4 inhibitors listed.\n";
    const std::vector<std::vector<std::string>> cells{{"row", "0"}, {"row", "1"}, {"row", "2"}, {"row", "3"}};
    struct Case {
        std::size_t shownLines;
        std::vector<std::string> texts;  // the paragraphs outside the table
        int tableRows;
    };
    // After a table: the paragraph Qt ends it with, then the lines after it, a line
    // separator apart.
    const std::string afterTable = " \u2028" "4 inhibitors listed.";
    const std::vector<Case> cases{
        // All of it fits: no word of more.
        {100, {"locks", "", afterTable, "settings", "a=1\u2028" "b=2"}, 4},
        // The table is cut: nothing after it is laid out, later sections neither.
        {2, {"locks", "", "6 more lines aren’t shown here. Copy puts the whole tab on the clipboard."}, 2},
        // The first section fits whole, the next is cut in its lines.
        {7, {"locks", "", afterTable, "settings", "a=1", "1 more line isn’t shown here. Copy puts the whole tab on the clipboard."}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shownLines);
        DetailsStyle style = testStyle();
        style.shownLines = c.shownLines;
        const std::vector<DetailsSource> sources{source("locks", withTable, cells), source("settings", "a=1\nb=2\n")};
        const std::vector<Paragraph> shown = paragraphs(detailsDocument(sources, style));
        std::vector<std::string> texts;
        int tableRows = 0;
        for (const Paragraph& p : shown) {
            if (p.inTable) {
                ++tableRows;
            } else {
                texts.push_back(p.text);
            }
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(tableRows, c.tableRows * 2);  // a paragraph a cell
    }
}

// A section without output says so, dimmed, in the window's font; the legend, when the
// words have one, opens the tab; every heading but the first has space above it.
TEST(DetailsDocument, SectionsWithoutOutputAndTheLegend) {
    for (const bool legend : {false, true}) {
        SCOPED_TRACE(legend ? "with a legend" : "without a legend");
        DetailsStyle style = testStyle();
        if (legend) style.legend = "Orange lines <hold> sleep off.";
        const std::vector<DetailsSource> sources{source("pmset -g assertions", std::nullopt),
                                                 source("pmset -g", "a\n")};
        const std::vector<Paragraph> shown = paragraphs(detailsDocument(sources, style));
        std::vector<std::string> texts;
        for (const Paragraph& p : shown) texts.push_back(p.text);
        std::vector<std::string> expected{"pmset -g assertions", "(no output)", "pmset -g", "a"};
        if (legend) expected.insert(expected.begin(), "Orange lines <hold> sleep off.");
        ASSERT_EQ(texts, expected);
        const std::size_t first = legend ? 1 : 0;
        if (legend) {
            EXPECT_EQ(shown[0].runs, (std::vector<ShownRun>{{style.legend, "#202020", false}}));
        }
        EXPECT_EQ(shown[first].topMargin, legend ? 18 : 0);
        EXPECT_EQ(shown[first + 1].runs, (std::vector<ShownRun>{{"(no output)", "#202020", false}}));
        EXPECT_EQ(shown[first + 2].topMargin, 18);
    }
}

// Each column as wide as its widest cell when the table fits; otherwise the widest give
// way first, down to four characters.
TEST(DetailsDocument, ColumnsFitTheRoom) {
    struct Case {
        std::string name;
        std::vector<std::size_t> chars;
        double available;
        std::vector<double> widths;
    };
    // Characters 10 pixels wide, 10 between columns.
    const std::vector<Case> cases{
        {"fits", {3, 5}, 100, {30, 50}},
        {"fits exactly", {4, 5}, 100, {40, 50}},
        {"an empty column is one character", {0, 2}, 100, {10, 20}},
        {"one column wider than the view", {3, 50, 4}, 300, {30, 210, 40}},
        {"the widest share what is left", {2, 30, 20}, 320, {20, 140, 140}},
        {"no room: four characters each", {10, 10, 10}, 50, {40, 40, 40}},
        {"no columns", {}, 100, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fitColumns(c.chars, c.available, 10, 10), c.widths);
    }
}

// The fitted widths are the cells' own: a long cell wraps inside its column and the
// table stays within the room; a header alone is still a table; without table rows
// every line is a line.
TEST(DetailsDocument, TablesTakeTheirFittedWidths) {
    struct Case {
        std::string name;
        std::string text;
        std::vector<std::vector<std::string>> rows;
        std::vector<std::string> cells;  // read back, row by row
        std::vector<std::string> lines;  // the paragraphs after the table, and the empty
                                         // block the text engine keeps after one
    };
    const std::string longWhy(120, 'w');
    const std::vector<Case> cases{
        {"a column wider than the view", "WHO WHY\nme " + longWhy + "\n\n1 listed.\n",
         {{"WHO", "WHY"}, {"me", longWhy}}, {"WHO", "WHY", "me", longWhy}, {"", " \xE2\x80\xA8" "1 listed."}},
        {"a header alone", "APP REASON\n\n0 listed.\n", {{"APP", "REASON"}}, {"APP", "REASON"},
         {"", " \xE2\x80\xA8" "0 listed."}},
        {"no table rows", "APP REASON\n", {}, {}, {"APP REASON"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uitest::ensureApplication();
        QTextDocument document;
        document.setHtml(QString::fromStdString(detailsDocument({source("h", c.text, c.rows)}, testStyle())));
        document.setTextWidth(testStyle().tableWidth + 8);
        QTextTable* table = nullptr;
        std::vector<std::string> cells;
        std::vector<std::string> lines;
        for (QTextBlock block = document.begin().next(); block.isValid(); block = block.next()) {
            if (QTextTable* in = QTextCursor(block).currentTable()) {
                table = in;
                cells.push_back(block.text().toStdString());
            } else {
                lines.push_back(block.text().toStdString());
            }
        }
        EXPECT_EQ(cells, c.cells);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(table != nullptr, !c.rows.empty());
        if (!table) continue;
        // Each column the width fitColumns gives it, with a character's gap after all
        // but the last; together within the room.
        const double charWidth = testStyle().characterWidth;
        std::vector<std::size_t> chars;
        for (std::size_t column = 0; column < c.rows[0].size(); ++column) {
            std::size_t widest = 0;
            for (const auto& row : c.rows) widest = std::max(widest, row[column].size());
            chars.push_back(widest);
        }
        const std::vector<double> fitted = fitColumns(chars, testStyle().tableWidth, charWidth, charWidth);
        const QList<QTextLength> widths = table->format().columnWidthConstraints();
        ASSERT_EQ(widths.size(), static_cast<qsizetype>(fitted.size()));
        double total = 0;
        for (qsizetype column = 0; column < widths.size(); ++column) {
            const bool last = column + 1 == widths.size();
            const double expected = std::floor(fitted[static_cast<std::size_t>(column)] + (last ? 0 : charWidth));
            EXPECT_EQ(widths[column].rawValue(), expected) << column;
            total += widths[column].rawValue();
        }
        EXPECT_LE(total, testStyle().tableWidth);
    }
}

// The model makes the text in the look the view hands it, and tells of a new text only
// when it reads differently.
TEST(DetailsModelDocument, FollowsTheLookAndTellsOnlyOfChanges) {
    uitest::ensureApplication();
    DetailsModel model;
    int changes = 0;
    QObject::connect(&model, &DetailsModel::documentChanged, &model, [&] { ++changes; });
    ASSERT_TRUE(model.setSources(nullptr, "a|b\n", testWords()));
    // No look yet: nothing to show it in.
    EXPECT_TRUE(model.document().isEmpty());
    EXPECT_EQ(changes, 0);

    DetailsLook look;
    look.primary = QColor("#101010");
    look.orange = QColor("#605000");
    look.blue = QColor("#000080");
    look.secondary = QColor("#202020");
    look.fontFamily = QStringLiteral("Sans");
    look.headlinePixels = 13;
    look.bodyPixels = 12;
    look.characterWidth = 7;
    look.tableWidth = 700;
    model.setLook(look);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(model.document().contains(QStringLiteral("color:#605000\">a</span>")));

    // Without a table the room across changes nothing.
    look.tableWidth = 300;
    model.setLook(look);
    EXPECT_EQ(changes, 1);

    // A dark appearance: the same lines in its colours.
    look.orange = QColor("#ffa000");
    model.setLook(look);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(model.document().contains(QStringLiteral("color:#ffa000\">a</span>")));

    // The same sources again change nothing; new ones do.
    EXPECT_FALSE(model.setSources(nullptr, "a|b\n", testWords()));
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(model.setSources(nullptr, "c|d\n", testWords()));
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(model.document().contains(QStringLiteral("color:#ffa000\">c</span>")));
}

}  // namespace
}  // namespace lullwick::ui
