#include "ui/ScreenModels.h"

#include "ui/ContentController.h"

namespace lullwick::ui {

bool operator==(const BlockerRow& a, const BlockerRow& b) {
    return a.title == b.title && a.heldText == b.heldText && a.heldHelp == b.heldHelp &&
           a.processName == b.processName && a.processLineRest == b.processLineRest &&
           a.createdForLine == b.createdForLine && a.explanation == b.explanation &&
           a.callToAction == b.callToAction && a.pidToCopy == b.pidToCopy;
}

int BlockerRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant BlockerRowsModel::data(const QModelIndex& index, int role) const {
    if (role != RowRole || !index.isValid() || index.row() >= count()) return {};
    return toVariant(m_rows[static_cast<std::size_t>(index.row())]);
}

QHash<int, QByteArray> BlockerRowsModel::roleNames() const { return {{RowRole, "row"}}; }

QVariantMap BlockerRowsModel::get(int index) const {
    if (index < 0 || index >= count()) return {};
    return toVariant(m_rows[static_cast<std::size_t>(index)]);
}

void BlockerRowsModel::setRows(std::vector<BlockerRow> rows) {
    if (rows.size() != m_rows.size()) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        emit countChanged();
        return;
    }
    // Same length: report each run of changed rows once.
    const int n = count();
    int first = -1;
    for (int i = 0; i <= n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const bool changed = i < n && !(rows[k] == m_rows[k]);
        if (changed) {
            m_rows[k] = std::move(rows[k]);
            if (first < 0) first = i;
        } else if (first >= 0) {
            emit dataChanged(index(first), index(i - 1), {RowRole});
            first = -1;
        }
    }
}

int DetailsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant DetailsModel::value(const Entry& entry, int role) const {
    switch (role) {
        case KindRole:
            return entry.kind == Kind::heading    ? QStringLiteral("heading")
                   : entry.kind == Kind::noOutput ? QStringLiteral("noOutput")
                                                  : QStringLiteral("line");
        case SectionRole:
            return entry.section;
        case TextRole: {
            if (entry.kind == Kind::heading) return QString::fromStdString(entry.heading);
            std::string text;
            for (const TextRun& run : entry.runs) text += run.text;
            return QString::fromStdString(text);
        }
        case RunsRole:
            return toVariant(entry.runs);
        default:
            return {};
    }
}

QVariant DetailsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) return {};
    return value(m_entries[static_cast<std::size_t>(index.row())], role);
}

QHash<int, QByteArray> DetailsModel::roleNames() const {
    return {{KindRole, "kind"}, {SectionRole, "section"}, {TextRole, "entryText"}, {RunsRole, "runs"}};
}

QVariantMap DetailsModel::get(int index) const {
    if (index < 0 || index >= count()) return {};
    const Entry& entry = m_entries[static_cast<std::size_t>(index)];
    return {{"kind", value(entry, KindRole)},
            {"section", value(entry, SectionRole)},
            {"text", value(entry, TextRole)},
            {"runs", value(entry, RunsRole)}};
}

bool DetailsModel::setSections(const std::vector<DetailsSection>& sections) {
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const int section = static_cast<int>(i);
        entries.push_back({Kind::heading, section, sections[i].heading, {}});
        if (!sections[i].lines) {
            entries.push_back({Kind::noOutput, section, {}, {}});
            continue;
        }
        for (const LineRuns& runs : *sections[i].lines) entries.push_back({Kind::line, section, {}, runs});
    }
    if (entries == m_entries) return false;
    if (entries.size() != m_entries.size()) {
        beginResetModel();
        m_entries = std::move(entries);
        endResetModel();
        emit countChanged();
        return true;
    }
    const int n = count();
    int first = -1;
    for (int i = 0; i <= n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const bool changed = i < n && !(entries[k] == m_entries[k]);
        if (changed) {
            m_entries[k] = std::move(entries[k]);
            if (first < 0) first = i;
        } else if (first >= 0) {
            emit dataChanged(index(first), index(i - 1));
            first = -1;
        }
    }
    return true;
}

}  // namespace lullwick::ui
