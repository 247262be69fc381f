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

}  // namespace lullwick::ui
