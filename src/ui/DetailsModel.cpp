/*
 * Turns a reading and the settings text into two forms of the same Details: a flat list of entries
 * read one at a time by index, and one rich text document with the lines a screen reader says. New
 * sources replace the entries and then rebuild the document; a new look or paragraph length
 * touches only the document. Nothing is laid out until a look has been set, so sources may arrive
 * first and the first look draws them. Signals go out only after the members they tell of have
 * been replaced.
 */
#include "ui/DetailsModel.h"

#include "ui/ScreenValues.h"
#include "ui/UiTexts.h"

#include <utility>

namespace lullwick::ui {

// An index out of range gives an empty value. Runs and cells are worked out here on each call,
// from the entry's line and its section's source.
DetailsEntryValue DetailsModel::get(int index) const {
    if (index < 0 || index >= count()) return {};
    const Entry& entry = m_entries[static_cast<std::size_t>(index)];
    const DetailsSource& source = m_sources[static_cast<std::size_t>(entry.section)];
    // Indexed by the number of the entry's kind, so the order here must follow the enum's.
    static const QString kinds[] = {QStringLiteral("heading"), QStringLiteral("noOutput"), QStringLiteral("line"),
                                    QStringLiteral("cells")};
    DetailsEntryValue shown;
    shown.kind = kinds[static_cast<int>(entry.kind)];
    shown.section = entry.section;
    if (entry.kind == Kind::heading) shown.text = toQString(source.heading);
    if (entry.kind == Kind::line || entry.kind == Kind::cells) {
        const LineRuns runs = detailsLine(source, entry.line);
        std::string text;
        for (const TextRun& run : runs) text += run.text;
        shown.text = toQString(text);
        shown.runs = toValues(runs);
    }
    if (entry.kind == Kind::cells) {
        for (const std::string& cell : source.tableRows[static_cast<std::size_t>(entry.tableRow)]) {
            shown.cells.append(toQString(cell));
        }
    }
    return shown;
}

bool DetailsModel::setSources(std::shared_ptr<const AssertionsSnapshot> reading, std::string settings,
                              const Words& words) {
    // The sources are built from this shared string, and moving the pointer into m_settings later
    // leaves the text at the same address.
    auto kept = std::make_shared<const std::string>(std::move(settings));
    std::vector<DetailsSource> sources = detailsSources(reading.get(), *kept, words);
    const std::string_view legend = words.texts.detailsLegend.value_or("");
    const bool sameLegend = m_legend == legend;
    m_legend = legend;
    // Equal sources keep the earlier reading and settings along with them. The result tells of the
    // sources alone: a changed legend rebuilds the document and still gives false.
    if (sources == m_sources) {
        if (!sameLegend) rebuild();
        return false;
    }
    m_reading = std::move(reading);
    m_settings = std::move(kept);
    m_sources = std::move(sources);
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < m_sources.size(); ++i) {
        const int section = static_cast<int>(i);
        const DetailsSource& source = m_sources[i];
        entries.push_back({Kind::heading, section, {}});
        if (!source.text) {
            entries.push_back({Kind::noOutput, section, {}});
            continue;
        }
        // The table's rows come first, one per line; the lines after it stay lines.
        int row = 0;
        // With five lines and three table rows, the entries after the heading are cells for rows
        // 0, 1 and 2, then two plain lines.
        for (std::string_view line : detailsLines(source)) {
            if (static_cast<std::size_t>(row) < source.tableRows.size()) {
                entries.push_back({Kind::cells, section, line, row++});
            } else {
                entries.push_back({Kind::line, section, line});
            }
        }
    }
    m_entries = std::move(entries);
    emit countChanged();
    rebuild();
    return true;
}

void DetailsModel::setLook(const DetailsLook& look) {
    if (m_hasLook && look == m_look) return;
    // The new look with the old table measures: comparing it with the old look shows whether
    // anything else changed.
    DetailsLook sameTable = look;
    sameTable.characterWidth = m_look.characterWidth;
    sameTable.tableWidth = m_look.tableWidth;
    // Without a table the room across does not show.
    const bool shows = !m_hasLook || !(sameTable == m_look) || detailsHaveTable(m_sources);
    m_look = look;
    m_hasLook = true;
    emit lookChanged();
    if (shows) rebuild();
}

void DetailsModel::setLinesAParagraph(int lines) {
    if (lines < 1 || lines == m_linesAParagraph) return;
    m_linesAParagraph = lines;
    emit linesAParagraphChanged();
    rebuild();
}

void DetailsModel::rebuild() {
    if (!m_hasLook) return;
    const auto css = [](const QColor& colour) { return colour.name().toStdString(); };
    // Filled by position, so the order must match the fields of DetailsStyle. Those left out keep
    // their defaults, so the document stops at kDetailsShownLines while the entries hold every
    // line.
    const DetailsStyle style{css(m_look.primary),
                             css(m_look.secondary),
                             css(m_look.tertiary),
                             css(m_look.accent),
                             css(m_look.red),
                             css(m_look.orange),
                             css(m_look.green),
                             css(m_look.blue),
                             m_look.fontFamily.toStdString(),
                             m_look.headlinePixels,
                             m_look.bodyPixels,
                             m_look.characterWidth,
                             m_look.tableWidth,
                             m_legend,
                             std::string(texts::kNoOutput),
                             m_linesAParagraph};
    std::vector<std::string> spoken;
    QString document = QString::fromStdString(detailsDocument(m_sources, style, &spoken));
    // The same markup leaves the spoken lines as they are and sends no signal.
    if (document == m_document) return;
    m_document = std::move(document);
    m_spokenLines.clear();
    m_spokenLines.reserve(static_cast<qsizetype>(spoken.size()));
    for (const std::string& line : spoken) m_spokenLines.append(QString::fromStdString(line));
    emit documentChanged();
}

}  // namespace lullwick::ui
