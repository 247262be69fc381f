#include "ui/ScreenModels.h"

#include <QDateTime>
#include <QTimer>

#include <algorithm>
#include <set>
#include <utility>

#include "reports/WatchChanges.h"

namespace lullwick::ui {

bool operator==(const BlockerRow& a, const BlockerRow& b) {
    return a.title == b.title && a.heldText == b.heldText && a.heldHelp == b.heldHelp &&
           a.processName == b.processName && a.processLineRest == b.processLineRest &&
           a.reasonLine == b.reasonLine && a.createdForLine == b.createdForLine && a.explanation == b.explanation &&
           a.callToAction == b.callToAction && a.pidToCopy == b.pidToCopy;
}

int BlockerRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

BlockerRow BlockerRowsModel::row(int index) const {
    return blockerRow(*m_entries[static_cast<std::size_t>(index)], *m_names, *m_reading->words);
}

QVariant BlockerRowsModel::data(const QModelIndex& index, int role) const {
    if (role != RowRole || !index.isValid() || index.row() >= count()) return {};
    return QVariant::fromValue(shownRow(index.row()));
}

QHash<int, QByteArray> BlockerRowsModel::roleNames() const { return {{RowRole, "row"}}; }

BlockerRowValue BlockerRowsModel::get(int index) const {
    if (index < 0 || index >= count()) return {};
    return shownRow(index);
}

void BlockerRowsModel::setRows(Reading reading, std::vector<const Assertion*> entries, Names names, bool markNew) {
    // The old reading stays alive while its rows are compared.
    const Reading oldReading = m_reading;
    const Names oldNames = m_names;
    const std::vector<const Assertion*> old = m_entries;
    const std::size_t oldSize = old.size(), newSize = entries.size();
    const auto same = [](const Assertion* a, const Assertion* b) {
        return a == b || watchchanges::rowIdentity(*a) == watchchanges::rowIdentity(*b);
    };
    std::size_t prefix = 0;
    while (prefix < oldSize && prefix < newSize && same(old[prefix], entries[prefix])) ++prefix;
    std::size_t suffix = 0;
    while (suffix < oldSize - prefix && suffix < newSize - prefix &&
           same(old[oldSize - 1 - suffix], entries[newSize - 1 - suffix])) {
        ++suffix;
    }
    const auto at = [](std::size_t i) { return static_cast<int>(i); };
    if (oldSize - prefix - suffix > 0) {
        beginRemoveRows({}, at(prefix), at(oldSize - suffix - 1));
        m_entries.erase(m_entries.begin() + static_cast<long>(prefix), m_entries.end() - static_cast<long>(suffix));
        endRemoveRows();
    }
    // The kept rows, now read from the new reading.
    m_reading = std::move(reading);
    m_names = std::move(names);
    m_entries.assign(entries.begin(), entries.begin() + static_cast<long>(prefix));
    m_entries.insert(m_entries.end(), entries.end() - static_cast<long>(suffix), entries.end());
    if (newSize - prefix - suffix > 0) {
        beginInsertRows({}, at(prefix), at(newSize - suffix - 1));
        m_entries = entries;
        endInsertRows();
        if (markNew && oldReading) {
            const qint64 until = QDateTime::currentMSecsSinceEpoch() + kFreshMilliseconds;
            for (std::size_t i = prefix; i < newSize - suffix; ++i) {
                m_freshUntil[watchchanges::rowIdentity(*entries[i])] = until;
            }
            // One timer however many changes come: a burst must not leave a timer each.
            if (!m_freshTimer) {
                m_freshTimer = new QTimer(this);
                m_freshTimer->setSingleShot(true);
                connect(m_freshTimer, &QTimer::timeout, this, &BlockerRowsModel::dropStaleFresh);
            }
            if (!m_freshTimer->isActive()) m_freshTimer->start(kFreshMilliseconds + 50);
        }
    }
    if (oldSize != newSize) emit countChanged();

    // Kept rows that read differently (a held time, a name found), each run told once.
    const bool sameNames = oldNames == m_names || (oldNames && m_names && *oldNames == *m_names);
    const auto keptRow = [&](std::size_t i) -> std::pair<const Assertion*, const Assertion*> {
        if (i < prefix) return {old[i], entries[i]};
        const std::size_t fromEnd = newSize - i;
        return {old[oldSize - fromEnd], entries[i]};
    };
    int first = -1;
    const auto tell = [&](int end) {
        if (first >= 0) emit dataChanged(index(first), index(end - 1), {RowRole});
        first = -1;
    };
    for (std::size_t i = 0; i < newSize; ++i) {
        const bool kept = i < prefix || i >= newSize - suffix;
        bool changed = false;
        if (kept) {
            const auto [was, is] = keptRow(i);
            changed = !(sameNames && was == is) &&
                      !(blockerRow(*was, *oldNames, *oldReading->words) == blockerRow(*is, *m_names, *m_reading->words));
        }
        if (changed) {
            if (first < 0) first = at(i);
        } else {
            tell(at(i));
        }
    }
    tell(at(newSize));
}

BlockerRowValue BlockerRowsModel::shownRow(int index) const { return toValue(row(index), isFresh(index)); }

bool BlockerRowsModel::isFresh(int index) const {
    if (index < 0 || index >= count()) return false;
    const auto it = m_freshUntil.find(watchchanges::rowIdentity(*m_entries[static_cast<std::size_t>(index)]));
    return it != m_freshUntil.end() && it->second > QDateTime::currentMSecsSinceEpoch();
}

void BlockerRowsModel::dropStaleFresh() {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    std::set<std::string> stale;
    qint64 next = 0;
    for (auto it = m_freshUntil.begin(); it != m_freshUntil.end();) {
        if (it->second <= now) {
            stale.insert(it->first);
            it = m_freshUntil.erase(it);
        } else {
            next = next == 0 ? it->second : std::min(next, it->second);
            ++it;
        }
    }
    if (next != 0) m_freshTimer->start(static_cast<int>(next - now) + 50);
    for (int i = 0; i < count(); ++i) {
        if (stale.count(watchchanges::rowIdentity(*m_entries[static_cast<std::size_t>(i)]))) {
            emit dataChanged(index(i), index(i), {RowRole});
        }
    }
}

void BlockerRowsModel::setNames(Names names, const std::set<Pid>& changed) {
    const Names oldNames = std::exchange(m_names, std::move(names));
    for (int i = 0; i < count(); ++i) {
        const Assertion& assertion = *m_entries[static_cast<std::size_t>(i)];
        const std::optional<Pid> pid = assertion.createdForPID;
        if (!pid || !changed.count(*pid)) continue;
        const Words& words = *m_reading->words;
        if (!(blockerRow(assertion, *oldNames, words) == blockerRow(assertion, *m_names, words))) {
            emit dataChanged(index(i), index(i), {RowRole});
        }
    }
}

int SummaryListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

QHash<int, QByteArray> SummaryListModel::roleNames() const {
    return {{KindRole, "kind"}, {KeyRole, "key"}, {SectionRole, "section"}, {RowRole, "row"}, {LastRole, "last"}};
}

QVariant SummaryListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Item& item = m_items[static_cast<std::size_t>(index.row())];
    switch (role) {
        case KindRole: {
            static const QString kinds[] = {QStringLiteral("top"), QStringLiteral("section"), QStringLiteral("row"),
                                            QStringLiteral("end"), QStringLiteral("bottom")};
            return kinds[static_cast<int>(item.kind)];
        }
        case KeyRole:
            return item.key;
        case SectionRole: {
            const auto it = m_sections.find(item.key);
            return QVariant::fromValue(it == m_sections.end() ? SummarySectionValue() : it->second);
        }
        case RowRole: {
            const auto it = m_rows.find(item.key);
            const bool shows = item.kind == Kind::row && it != m_rows.end();
            return QVariant::fromValue(shows ? it->second->get(item.row) : BlockerRowValue());
        }
        case LastRole:
            return item.last;
        default:
            return {};
    }
}

void SummaryListModel::setOpen(const QString& key, bool open) {
    if (open == isOpen(key)) return;
    if (open) {
        m_closed.erase(key);
    } else {
        m_closed.insert(key);
    }
    if (auto it = m_sections.find(key); it != m_sections.end()) it->second.open = open;
    rebuild();
}

void SummaryListModel::follow(const QString& key, BlockerRowsModel* rows) {
    if (!rows || m_rows.count(key)) return;
    m_rows[key] = rows;
    connect(rows, &BlockerRowsModel::dataChanged, this,
            [this, key](const QModelIndex& a, const QModelIndex& b) { rowsChanged(key, a.row(), b.row()); });
    // A new set of rows may reuse the old places; they are all told after the rebuild.
    connect(rows, &BlockerRowsModel::modelReset, this, [this, key] { m_resetRows.insert(key); });
    connect(rows, &BlockerRowsModel::rowsInserted, this,
            [this, key](const QModelIndex&, int first, int last) { sectionRowsInserted(key, first, last); });
    connect(rows, &BlockerRowsModel::rowsRemoved, this,
            [this, key](const QModelIndex&, int first, int last) { sectionRowsRemoved(key, first, last); });
}

void SummaryListModel::setScreen(const SummaryValue& summary) {
    m_summary = summary;
    m_sections.clear();
    if (summary.showsSnapshot) {
        for (SummarySectionValue section : summary.sections) {
            follow(section.key, section.rows);
            section.open = isOpen(section.key);
            m_sections[section.key] = std::move(section);
        }
        SummarySectionValue others = summary.others;
        follow(others.key, others.rows);
        others.open = isOpen(others.key);
        m_sections[others.key] = std::move(others);
    }
    rebuild();
}

void SummaryListModel::rebuild() {
    std::vector<Item> items{{Kind::top, {}}};
    std::map<QString, int> firstRow;
    const auto addSection = [&](const QString& key) {
        const SummarySectionValue& section = m_sections[key];
        items.push_back({Kind::section, key});
        if (!section.shown) return;
        const auto rows = m_rows.find(key);
        const int count = isOpen(key) && rows != m_rows.end() ? rows->second->count() : 0;
        if (count > 0) firstRow[key] = static_cast<int>(items.size());
        for (int i = 0; i < count; ++i) items.push_back({Kind::row, key, i, i == count - 1});
        items.push_back({Kind::end, key});
    };
    if (m_summary.showsSnapshot) {
        for (const SummarySectionValue& section : m_summary.sections) addSection(section.key);
        addSection(m_summary.others.key);
    }
    items.push_back({Kind::bottom, {}});

    // Only the changed middle is removed and inserted, so the view keeps every other
    // entry and its place; the headers and boxes then take their new values.
    const std::size_t oldSize = m_items.size(), newSize = items.size();
    std::size_t prefix = 0;
    while (prefix < oldSize && prefix < newSize && m_items[prefix] == items[prefix]) ++prefix;
    std::size_t suffix = 0;
    while (suffix < oldSize - prefix && suffix < newSize - prefix &&
           m_items[oldSize - 1 - suffix] == items[newSize - 1 - suffix]) {
        ++suffix;
    }
    if (oldSize - prefix - suffix > 0) {
        beginRemoveRows({}, static_cast<int>(prefix), static_cast<int>(oldSize - suffix - 1));
        m_items.erase(m_items.begin() + static_cast<long>(prefix), m_items.end() - static_cast<long>(suffix));
        endRemoveRows();
    }
    if (newSize - prefix - suffix > 0) {
        beginInsertRows({}, static_cast<int>(prefix), static_cast<int>(newSize - suffix - 1));
        m_items.insert(m_items.begin() + static_cast<long>(prefix), items.begin() + static_cast<long>(prefix),
                       items.end() - static_cast<long>(suffix));
        endInsertRows();
    }
    m_firstRow = std::move(firstRow);
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].kind != Kind::row) emit dataChanged(index(static_cast<int>(i)), index(static_cast<int>(i)), {SectionRole});
    }
    const std::set<QString> reset = std::move(m_resetRows);
    m_resetRows.clear();
    for (const QString& key : reset) {
        if (m_rows.count(key)) rowsChanged(key, 0, m_rows[key]->count() - 1);
    }
}

void SummaryListModel::sectionRowsInserted(const QString& key, int first, int last) {
    // Only a section showing rows already: one that had none is laid out by the rebuild.
    const auto it = m_firstRow.find(key);
    if (it == m_firstRow.end()) return;
    const int at = it->second + first;
    const int added = last - first + 1;
    beginInsertRows({}, at, at + added - 1);
    std::vector<Item> rows;
    for (int i = first; i <= last; ++i) rows.push_back({Kind::row, key, i, false});
    m_items.insert(m_items.begin() + at, rows.begin(), rows.end());
    for (auto& [other, firstRow] : m_firstRow) {
        if (other != key && firstRow >= at) firstRow += added;
    }
    endInsertRows();
    renumberRows(key);
}

void SummaryListModel::sectionRowsRemoved(const QString& key, int first, int last) {
    const auto it = m_firstRow.find(key);
    if (it == m_firstRow.end()) return;
    const auto rows = m_rows.find(key);
    // All of them gone: the section's layout changes, which the rebuild does.
    if (rows == m_rows.end() || rows->second->count() == 0) return;
    const int at = it->second + first;
    const int removed = last - first + 1;
    beginRemoveRows({}, at, at + removed - 1);
    m_items.erase(m_items.begin() + at, m_items.begin() + at + removed);
    for (auto& [other, firstRow] : m_firstRow) {
        if (other != key && firstRow > at) firstRow -= removed;
    }
    endRemoveRows();
    renumberRows(key);
}

// After rows came or went: each of the section's entries points at its row again, and
// the one whose "last" changed (the box's bottom edge) is told.
void SummaryListModel::renumberRows(const QString& key) {
    const auto it = m_firstRow.find(key);
    if (it == m_firstRow.end()) return;
    const int count = m_rows[key]->count();
    for (int i = 0; i < count; ++i) {
        Item& item = m_items[static_cast<std::size_t>(it->second + i)];
        const bool last = i == count - 1;
        const bool moved = item.row != i || item.last != last;
        item.row = i;
        item.last = last;
        if (moved) emit dataChanged(index(it->second + i), index(it->second + i), {RowRole, LastRole});
    }
}

void SummaryListModel::rowsChanged(const QString& key, int first, int last) {
    const auto it = m_firstRow.find(key);
    if (it == m_firstRow.end()) return;
    const auto rows = m_rows.find(key);
    if (rows == m_rows.end() || last < first || last >= rows->second->count()) return;
    emit dataChanged(index(it->second + first), index(it->second + last), {RowRole});
}

}  // namespace lullwick::ui
