#include "ui/DetailsDocument.h"

#include <algorithm>
#include <cmath>

#include "base/Sentence.h"
#include "base/Text.h"

namespace lullwick::ui {

namespace {

// A width in whole pixels, as the table's markup takes it.
std::string wholePixels(double width) { return std::to_string(static_cast<long long>(std::floor(width))); }

// The length of valid UTF-8 text in UTF-16 code units: what a column's width in
// characters has always been counted in.
std::size_t utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80) ++units;  // a character starts here
        if (byte >= 0xF0) ++units;           // beyond the first plane: a surrogate pair
    }
    return units;
}

const std::string& colour(const DetailsStyle& style, std::string_view name) {
    if (name == "secondary") return style.secondary;
    if (name == "tertiary") return style.tertiary;
    if (name == "accent") return style.accent;
    if (name == "red") return style.red;
    if (name == "orange") return style.orange;
    if (name == "green") return style.green;
    if (name == "blue") return style.blue;
    return style.primary;
}

// A run's colour and weight.
void appendRunStyle(std::string& html, const DetailsStyle& style, std::string_view colourName, bool bold) {
    html += "color:";
    html += colour(style, colourName);
    if (bold) html += ";font-weight:bold";
}

void appendFontStyle(std::string& html, std::string_view family, int pixelSize) {
    html += "font-family:'";
    // The family sits between quotes of its own.
    for (const char c : family) {
        if (c != '\'') html += c;
    }
    html += "';font-size:";
    html += std::to_string(pixelSize);
    html += "px";
}

// A dimmed paragraph in the window's own font: the legend, "(no output)". The text is
// the app's own, and is escaped all the same.
void appendDimmed(std::string& html, const DetailsStyle& style, std::string_view words, std::string_view margins,
                  std::vector<std::string>* spoken) {
    if (spoken) spoken->push_back(text::decodeUtf8Lossy(words));
    html += "<p style=\"";
    appendFontStyle(html, style.fontFamily, style.bodyPixels);
    html += ";color:";
    html += style.secondary;
    html += margins;
    html += "\">";
    appendEscaped(html, text::decodeUtf8Lossy(words));
    html += "</p>";
}

void appendHeading(std::string& html, const DetailsStyle& style, std::string_view heading,
                   std::vector<std::string>* spoken) {
    if (spoken) spoken->push_back(text::decodeUtf8Lossy(heading) + ", " + std::string(texts::kDetailsHeadingSpoken));
    // 18 below whatever comes before it.
    const int above = html.empty() ? 0 : 18;
    html += "<p style=\"";
    appendFontStyle(html, style.fontFamily, style.headlinePixels);
    html += ";font-weight:bold;margin-top:";
    html += std::to_string(above);
    html += "px;margin-bottom:18px\">";
    appendEscaped(html, text::decodeUtf8Lossy(heading));
    html += "</p>";
}

// A table's rows, cell by cell, each row in its line's colour, its columns as fitColumns
// gives them, so a long cell wraps inside itself, not across the table. A table always
// opens its section's text, and the document drops the heading's space below before a
// table, so the table keeps that space above itself.
void appendTable(std::string& html, const DetailsStyle& style, const DetailsSource& source,
                 const std::vector<std::string_view>& lines, std::size_t rows, std::vector<std::string>* spoken) {
    std::vector<std::size_t> chars;
    for (const std::vector<std::string>& row : source.tableRows) {
        chars.resize(std::max(chars.size(), row.size()), 0);
        for (std::size_t c = 0; c < row.size(); ++c) chars[c] = std::max(chars[c], utf16Length(row[c]));
    }
    const double charWidth = style.characterWidth;
    const std::vector<double> widths = fitColumns(chars, style.tableWidth, charWidth, charWidth);
    html += "<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\" style=\"margin-top:18px\">";
    for (std::size_t r = 0; r < rows; ++r) {
        // The row takes its line's first colour.
        const LineRuns runs = detailsLine(source, lines[r]);
        if (spoken) spoken->push_back(spokenLine(source, runs));
        std::string rowStyle;
        if (runs.empty()) {
            appendRunStyle(rowStyle, style, "primary", false);
        } else {
            appendRunStyle(rowStyle, style, runs.front().color, runs.front().bold);
        }
        const std::vector<std::string>& cells = source.tableRows[r];
        html += "<tr>";
        for (std::size_t c = 0; c < cells.size(); ++c) {
            // The gap between columns is the cell's own right padding.
            const bool last = c + 1 == cells.size();
            const double width = c < widths.size() ? widths[c] : charWidth;
            html += "<td width=\"";
            html += wholePixels(width + (last ? 0 : charWidth));
            html += "\"";
            if (!last) {
                html += " style=\"padding-right:";
                html += wholePixels(charWidth);
                html += "px\"";
            }
            html += "><span style=\"";
            html += rowStyle;
            html += "\">";
            appendEscaped(html, text::decodeUtf8Lossy(cells[c]));
            html += "</span></td>";
        }
        html += "</tr>";
    }
    html += "</table>";
}

// The lines after a section's table, from `from` up to `to`, in paragraphs of
// linesAParagraph.
void appendLines(std::string& html, const DetailsStyle& style, const DetailsSource& source,
                 const std::vector<std::string_view>& lines, std::size_t from, std::size_t to,
                 std::vector<std::string>* spoken) {
    const std::size_t perParagraph = static_cast<std::size_t>(std::max(style.linesAParagraph, 1));
    for (std::size_t i = from; i < to; ++i) {
        if ((i - from) % perParagraph == 0) {
            if (i > from) html += "</p>";
            html += "<p style=\"white-space:pre-wrap;margin:0\">";
        } else {
            html += "<br>";
        }
        const LineRuns runs = detailsLine(source, lines[i]);
        if (spoken) spoken->push_back(spokenLine(source, runs));
        for (const TextRun& run : runs) {
            html += "<span style=\"";
            appendRunStyle(html, style, run.color, run.bold);
            html += "\">";
            appendEscaped(html, run.text);
            html += "</span>";
        }
    }
    if (to > from) html += "</p>";
}

// "{lines} more lines …" with the number in.
std::string notShownLine(const DetailsStyle& style, std::size_t more) {
    if (more == 1) return style.oneNotShown;
    return text::filled(style.notShown, {{"lines", std::to_string(more)}});
}

}  // namespace

void appendEscaped(std::string& html, std::string_view text) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::string_view entity;
        switch (text[i]) {
            case '&': entity = "&amp;"; break;
            case '<': entity = "&lt;"; break;
            case '>': entity = "&gt;"; break;
            case '"': entity = "&quot;"; break;
            default: continue;
        }
        html.append(text.substr(start, i - start));
        html += entity;
        start = i + 1;
    }
    html.append(text.substr(start));
}

std::vector<double> fitColumns(const std::vector<std::size_t>& chars, double available, double charWidth,
                               double spacing) {
    std::vector<double> natural;
    for (const std::size_t n : chars) natural.push_back(static_cast<double>(std::max<std::size_t>(n, 1)) * charWidth);
    const double room = available - spacing * static_cast<double>(natural.empty() ? 0 : natural.size() - 1);
    double total = 0;
    for (const double width : natural) total += width;
    if (total <= room) return natural;
    const double floor = 4 * charWidth;
    // The largest cap that keeps the columns within the room.
    std::vector<double> sorted = natural;
    std::sort(sorted.begin(), sorted.end());
    double left = room;
    double cap = floor;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const double share = left / static_cast<double>(sorted.size() - i);
        if (sorted[i] > share) {
            cap = std::max(share, floor);
            break;
        }
        left -= sorted[i];
    }
    for (double& width : natural) width = std::min(width, cap);
    return natural;
}

bool detailsHaveTable(const std::vector<DetailsSource>& sources) {
    return std::any_of(sources.begin(), sources.end(),
                       [](const DetailsSource& source) { return source.text && !source.tableRows.empty(); });
}

std::string spokenLine(const DetailsSource& source, const LineRuns& runs) {
    std::string line;
    for (const TextRun& run : runs) line += run.text;
    if (runs.empty() || !source.words) return line;
    for (const DetailsMeaning& meaning : source.words->texts.detailsMeanings) {
        if (meaning.color != runs.front().color || meaning.bold != runs.front().bold) continue;
        // A listing may end its lines with spaces: the meaning follows the words.
        line.erase(line.find_last_not_of(" \t") + 1);
        line += ", ";
        line += meaning.words;
        break;
    }
    return line;
}

std::string detailsDocument(const std::vector<DetailsSource>& sources, const DetailsStyle& style,
                            std::vector<std::string>* spoken) {
    if (spoken) spoken->clear();
    std::string html;
    if (!style.legend.empty()) appendDimmed(html, style, style.legend, ";margin-bottom:18px", spoken);
    std::size_t left = style.shownLines;  // of the lines and rows laid out
    std::size_t more = 0;                 // of those past them
    for (const DetailsSource& source : sources) {
        if (!source.text) {
            if (left == 0) continue;
            appendHeading(html, style, source.heading, spoken);
            appendDimmed(html, style, style.noOutput, "", spoken);
            continue;
        }
        // The table's rows come first, one per line; the lines after it stay lines.
        const std::vector<std::string_view> lines = detailsLines(source);
        if (left == 0) {
            more += lines.size();
            continue;
        }
        appendHeading(html, style, source.heading, spoken);
        const std::size_t tableRows = std::min(source.tableRows.size(), lines.size());
        const std::size_t rows = std::min(tableRows, left);
        if (rows > 0) appendTable(html, style, source, lines, rows, spoken);
        left -= rows;
        // The lines after the table, once all of it is laid out.
        std::size_t end = rows;
        if (rows == tableRows) {
            end = std::min(lines.size(), tableRows + left);
            appendLines(html, style, source, lines, rows, end, spoken);
            left -= end - rows;
        }
        more += lines.size() - end;
    }
    if (more > 0) appendDimmed(html, style, notShownLine(style, more), ";margin-top:18px", spoken);
    return html;
}

}  // namespace lullwick::ui
