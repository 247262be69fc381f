#pragma once

#include <QAbstractListModel>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "ui/Presentation.h"
#include "ui/ScreenValues.h"

namespace lullwick::ui {

// The rows of one Summary section, for a list view. A row is its assertion in the reading
// and the names the rows show; its texts are made when the row is read, so thousands of
// rows keep no texts. A new set of rows changes only the rows that differ, so an
// arriving name touches the rows that show it and an unchanged reading touches none;
// only a changed row count resets the list.
class BlockerRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The controller makes the Summary's row lists.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { RowRole = Qt::UserRole + 1 };
    using Reading = std::shared_ptr<const AssertionsSnapshot>;
    using Names = std::shared_ptr<const ResolvedNames>;

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_entries.size()); }
    BlockerRow row(int index) const;
    // One row as the screen reads it; an empty row outside the list.
    Q_INVOKABLE lullwick::ui::BlockerRowValue get(int index) const;

    // `entries` point into `reading`, which the list keeps while it shows them. Only the
    // rows that came or went are inserted or removed, and only the kept rows that read
    // differently are told. With `markNew` (a change the live watch brought), the rows
    // that came are marked fresh for a while.
    void setRows(Reading reading, std::vector<const Assertion*> entries, Names names, bool markNew = false);
    // Whether a row came in with the latest readings (its "fresh" value).
    bool isFresh(int index) const;
    // How long a row that just appeared stays marked.
    static constexpr int kFreshMilliseconds = 5000;
    // Other names for the same rows: only rows created for a pid in `changed` can differ.
    void setNames(Names names, const std::set<Pid>& changed);

signals:
    void countChanged();

private:
    BlockerRowValue shownRow(int index) const;
    void dropStaleFresh();

    Reading m_reading;
    Names m_names;
    std::vector<const Assertion*> m_entries;
    std::map<std::string, qint64> m_freshUntil;  // by row identity: until when, in ms since the epoch
    QTimer* m_freshTimer = nullptr;              // one for all marks, at the first to end
};

// The Summary screen as one list, so a list view builds only what is in view: the top
// part (error, intro, headline, order), then per section its header box, each row of an
// open section and the box's end, then the bottom part (caveat, where to look next). The
// rows come from the sections' row lists; a closed section lists no rows.
class SummaryListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The controller makes the Summary list.")

public:
    enum Role { KindRole = Qt::UserRole + 1, KeyRole, SectionRole, RowRole, LastRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A section opened or closed by its key ("others" for the other assertions). The
    // open states outlast readings; a section not yet toggled is open.
    Q_INVOKABLE void setOpen(const QString& key, bool open);
    Q_INVOKABLE bool isOpen(const QString& key) const { return !m_closed.contains(key); }

    // The Summary as the controller shows it; each section brings its row list.
    void setScreen(const SummaryValue& summary);

private:
    enum class Kind { top, section, row, end, bottom };
    struct Item {
        Kind kind;
        QString key;
        int row = -1;
        bool last = false;
        bool operator==(const Item&) const = default;
    };
    void rebuild();
    void rowsChanged(const QString& key, int first, int last);
    // A section's rows came or went: the same entries come or go here, and the rest keep
    // their places (the next rebuild finds nothing more to do for them).
    void sectionRowsInserted(const QString& key, int first, int last);
    void sectionRowsRemoved(const QString& key, int first, int last);
    void renumberRows(const QString& key);
    // Follows a section's row list, once for the run.
    void follow(const QString& key, BlockerRowsModel* rows);

    SummaryValue m_summary;
    std::map<QString, SummarySectionValue> m_sections;  // by key, with their open state
    std::map<QString, BlockerRowsModel*> m_rows;
    std::set<QString> m_closed;
    std::vector<Item> m_items;
    std::map<QString, int> m_firstRow;  // flat index of each open section's first row
    std::set<QString> m_resetRows;      // row lists given new rows since the last rebuild
};

bool operator==(const BlockerRow& a, const BlockerRow& b);

}  // namespace lullwick::ui
