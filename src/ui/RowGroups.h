#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <map>

class QAccessibleInterface;

namespace lullwick::ui {

// A list view a screen reader reads as the sections it shows, where the view holds them
// as one flat list of entries (the Summary: a top part, each section's header and rows, a
// bottom part): each section's rows are a list of their own, named by the section, in
// the place of its first row. Attached to the view: `RowGroups.name: …`; its rows are
// ListRows.
class RowGroups : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Attached to a list view.")
    QML_ATTACHED(lullwick::ui::RowGroups)
    // What a reader calls the whole list.
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)

public:
    explicit RowGroups(QQuickItem* view);
    ~RowGroups() override;
    static RowGroups* qmlAttachedProperties(QObject* object);
    // The one attached to `object`, if any; the one attached to the nearest item above
    // `item` that has one.
    static RowGroups* of(QObject* object);
    static RowGroups* above(const QQuickItem* item);

    QString name() const { return m_name; }
    void setName(const QString& name);
    QQuickItem* view() const { return m_view; }

    // The view's entries shown, top to bottom.
    QList<QQuickItem*> entries() const;
    // A section's rows (the ListRows of its entries), in order; its title.
    QList<QQuickItem*> rows(const QString& key) const;
    QString title(const QString& key) const;
    // What a reader finds in the view: each entry's accessible items, a section's rows
    // as its list.
    QList<QAccessibleInterface*> children() const;
    // The list of a section's rows, made once for the run.
    QAccessibleInterface* group(const QString& key);

signals:
    void nameChanged();

private:
    QPointer<QQuickItem> m_view;
    QString m_name;
    std::map<QString, QObject*> m_groups;
};

// A row of a RowGroups list: a list item a reader hears whole, in its section's list.
class ListRow : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString accessibleName READ accessibleName WRITE setAccessibleName NOTIFY accessibleNameChanged)
    // The key of the section it is a row of.
    Q_PROPERTY(QString group READ group WRITE setGroup NOTIFY groupChanged)

public:
    using QQuickItem::QQuickItem;
    QString accessibleName() const { return m_accessibleName; }
    void setAccessibleName(const QString& name);
    QString group() const { return m_group; }
    void setGroup(const QString& group);

signals:
    void accessibleNameChanged();
    void groupChanged();

private:
    QString m_accessibleName;
    QString m_group;
};

// The interfaces of the list view, and of a row.
QAccessibleInterface* rowGroupsInterface(QObject* object);

}  // namespace lullwick::ui
