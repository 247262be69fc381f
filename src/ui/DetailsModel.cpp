#include "ui/DetailsModel.h"

#include "ui/ContentController.h"

#include <algorithm>
#include <utility>

namespace lullwick::ui {

QVariantMap DetailsModel::get(int index) const {
    if (index < 0 || index >= count()) return {};
    const Entry& entry = m_entries[static_cast<std::size_t>(index)];
    const auto section = static_cast<std::size_t>(entry.section);
    const DetailsSource& source = m_sources[section];
    static const QString kinds[] = {QStringLiteral("heading"), QStringLiteral("noOutput"), QStringLiteral("line"),
                                    QStringLiteral("cells")};
    QVariantMap shown{{"kind", kinds[static_cast<int>(entry.kind)]},
                      {"section", entry.section},
                      {"text", QString()},
                      {"runs", QVariantList()},
                      {"cells", QVariantList()},
                      {"columns", QVariantList()}};
    if (entry.kind == Kind::heading) shown["text"] = QString::fromStdString(source.heading);
    if (entry.kind == Kind::line || entry.kind == Kind::cells) {
        const LineRuns runs = detailsLine(source, entry.line);
        std::string text;
        for (const TextRun& run : runs) text += run.text;
        shown["text"] = QString::fromStdString(text);
        shown["runs"] = toVariant(runs);
    }
    if (entry.kind == Kind::cells) {
        QVariantList cells;
        for (const std::string& cell : source.tableRows[static_cast<std::size_t>(entry.tableRow)]) {
            cells.append(QString::fromStdString(cell));
        }
        shown["cells"] = cells;
        shown["columns"] = m_columns[section];
    }
    return shown;
}

bool DetailsModel::setSources(std::shared_ptr<const AssertionsSnapshot> reading, std::string settings,
                              const Words& words) {
    auto kept = std::make_shared<const std::string>(std::move(settings));
    std::vector<DetailsSource> sources = detailsSources(reading.get(), *kept, words);
    if (sources == m_sources) return false;
    m_reading = std::move(reading);
    m_settings = std::move(kept);
    m_sources = std::move(sources);
    std::vector<Entry> entries;
    m_columns.assign(m_sources.size(), {});
    for (std::size_t i = 0; i < m_sources.size(); ++i) {
        const int section = static_cast<int>(i);
        const DetailsSource& source = m_sources[i];
        entries.push_back({Kind::heading, section, {}});
        if (!source.text) {
            entries.push_back({Kind::noOutput, section, {}});
            continue;
        }
        std::vector<qsizetype> widths;
        for (const std::vector<std::string>& row : source.tableRows) {
            widths.resize(std::max(widths.size(), row.size()), 0);
            for (std::size_t c = 0; c < row.size(); ++c) {
                widths[c] = std::max(widths[c], QString::fromStdString(row[c]).size());
            }
        }
        for (qsizetype width : widths) m_columns[i].append(static_cast<int>(width));
        // The table's rows come first, one per line; the lines after it stay lines.
        int row = 0;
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
    return true;
}

}  // namespace lullwick::ui
