#include "ui/RowGroups.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QHash>
#include <QQuickWindow>

#include <algorithm>

#include "ui/Accessibility.h"
#include "ui/ScreenValues.h"

namespace lullwick::ui {

namespace {

QHash<QObject*, RowGroups*>& attachedLists() {
    static QHash<QObject*, RowGroups*> lists;
    return lists;
}

// Whether the item's accessible properties say to leave it out.
bool ignored(const QQuickItem* item) {
    const QObject* attached = accessibleAttached(item);
    return attached && attached->property("ignored").toBool();
}

void collectAccessible(QQuickItem* item, QList<QAccessibleInterface*>& out) {
    for (QQuickItem* child : item->childItems()) {
        if (!child->isVisible() || ignored(child)) continue;
        if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(child)) {
            out.append(iface);
        } else {
            collectAccessible(child, out);
        }
    }
}

// The accessible items under `item`, as Qt Quick's tree holds them: each accessible
// descendant, not what is under it; ignored and hidden ones left out.
QList<QAccessibleInterface*> accessibleItemsUnder(QQuickItem* item) {
    QList<QAccessibleInterface*> out;
    if (item) collectAccessible(item, out);
    return out;
}

// The view: its entries' accessible items, and each section's rows as one list.
class ListAccessible final : public ItemAccessible {
public:
    explicit ListAccessible(RowGroups* groups) : ItemAccessible(groups->view()), m_groups(groups) {}
    QAccessible::Role role() const override { return QAccessible::List; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && m_groups ? m_groups->name() : QString();
    }
    QAccessible::State state() const override {
        QAccessible::State state = ItemAccessible::state();
        state.focusable = false;
        return state;
    }
    int childCount() const override { return m_groups ? static_cast<int>(m_groups->children().size()) : 0; }
    QAccessibleInterface* child(int index) const override {
        const QList<QAccessibleInterface*> all = m_groups ? m_groups->children() : QList<QAccessibleInterface*>();
        return index >= 0 && index < all.size() ? all[index] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return m_groups ? static_cast<int>(m_groups->children().indexOf(const_cast<QAccessibleInterface*>(child))) : -1;
    }

private:
    QPointer<RowGroups> m_groups;
};

// A section's rows, as a list of their own named by the section.
class GroupAccessible final : public QAccessibleObject {
public:
    GroupAccessible(QObject* group, RowGroups* groups, QString key)
        : QAccessibleObject(group), m_groups(groups), m_key(std::move(key)) {}
    bool isValid() const override { return QAccessibleObject::isValid() && m_groups && m_groups->view(); }
    QWindow* window() const override { return m_groups && m_groups->view() ? m_groups->view()->window() : nullptr; }
    QAccessibleInterface* parent() const override {
        return m_groups ? QAccessible::queryAccessibleInterface(m_groups->view()) : nullptr;
    }
    QAccessibleInterface* child(int index) const override {
        const QList<QQuickItem*> rows = m_groups ? m_groups->rows(m_key) : QList<QQuickItem*>();
        return index >= 0 && index < rows.size() ? QAccessible::queryAccessibleInterface(rows[index]) : nullptr;
    }
    int childCount() const override { return m_groups ? static_cast<int>(m_groups->rows(m_key).size()) : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return m_groups && child ? static_cast<int>(m_groups->rows(m_key).indexOf(qobject_cast<QQuickItem*>(child->object())))
                                 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && m_groups ? m_groups->title(m_key) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        QRect all;
        if (m_groups) {
            for (const QQuickItem* row : m_groups->rows(m_key)) all = all.united(screenRect(row));
        }
        return all;
    }
    QAccessible::Role role() const override { return QAccessible::List; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = childCount() == 0;
        return state;
    }

private:
    QPointer<RowGroups> m_groups;
    QString m_key;
};

// A row: its words are its name; its controls stay its children; its list is its
// section's.
class RowAccessible final : public ItemAccessible {
public:
    explicit RowAccessible(ListRow* row) : ItemAccessible(row) {}
    ListRow* row() const { return static_cast<ListRow*>(item()); }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && row() ? row()->accessibleName() : QString();
    }
    QAccessibleInterface* parent() const override {
        RowGroups* groups = row() ? RowGroups::above(row()) : nullptr;
        return groups ? groups->group(row()->group()) : ItemAccessible::parent();
    }
    int childCount() const override { return row() ? static_cast<int>(accessibleItemsUnder(row()).size()) : 0; }
    QAccessibleInterface* child(int index) const override {
        const QList<QAccessibleInterface*> all = row() ? accessibleItemsUnder(row()) : QList<QAccessibleInterface*>();
        return index >= 0 && index < all.size() ? all[index] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return row() ? static_cast<int>(accessibleItemsUnder(row()).indexOf(const_cast<QAccessibleInterface*>(child)))
                     : -1;
    }
};

}  // namespace

QAccessibleInterface* rowGroupsInterface(QObject* object) {
    if (auto* row = qobject_cast<ListRow*>(object)) return new RowAccessible(row);
    if (RowGroups* groups = attachedLists().value(object, nullptr)) return new ListAccessible(groups);
    return nullptr;
}

// ---- RowGroups -----------------------------------------------------------------------

RowGroups::RowGroups(QQuickItem* view) : QObject(view), m_view(view) {
    attachedLists().insert(view, this);
    dropQtInterface(view);
}

RowGroups::~RowGroups() { attachedLists().remove(parent()); }

RowGroups* RowGroups::qmlAttachedProperties(QObject* object) {
    auto* item = qobject_cast<QQuickItem*>(object);
    return item ? new RowGroups(item) : nullptr;
}

RowGroups* RowGroups::of(QObject* object) { return attachedLists().value(object, nullptr); }

RowGroups* RowGroups::above(const QQuickItem* item) {
    for (QQuickItem* at = item ? item->parentItem() : nullptr; at; at = at->parentItem()) {
        if (RowGroups* groups = of(at)) return groups;
    }
    return nullptr;
}

void RowGroups::setName(const QString& name) {
    if (name == m_name) return;
    m_name = name;
    emit nameChanged();
}

QList<QQuickItem*> RowGroups::entries() const {
    auto* content = m_view ? m_view->property("contentItem").value<QQuickItem*>() : nullptr;
    if (!content) return {};
    QList<QQuickItem*> shown;
    for (QQuickItem* entry : content->childItems()) {
        if (entry->isVisible() && entry->height() > 0) shown.append(entry);
    }
    std::stable_sort(shown.begin(), shown.end(), [](const QQuickItem* a, const QQuickItem* b) { return a->y() < b->y(); });
    return shown;
}

namespace {

ListRow* rowUnder(QQuickItem* item) {
    if (auto* row = qobject_cast<ListRow*>(item)) return row;
    for (QQuickItem* child : item->childItems()) {
        if (ListRow* row = rowUnder(child)) return row;
    }
    return nullptr;
}

}  // namespace

QList<QQuickItem*> RowGroups::rows(const QString& key) const {
    QList<QQuickItem*> found;
    for (QQuickItem* entry : entries()) {
        if (entry->property("kind").toString() != QStringLiteral("row")) continue;
        if (entry->property("key").toString() != key) continue;
        if (ListRow* row = rowUnder(entry)) found.append(row);
    }
    return found;
}

QString RowGroups::title(const QString& key) const {
    for (QQuickItem* entry : entries()) {
        if (entry->property("key").toString() == key) return entry->property("section").value<SummarySectionValue>().title;
    }
    return {};
}

QList<QAccessibleInterface*> RowGroups::children() const {
    QList<QAccessibleInterface*> all;
    QString lastGroup;
    for (QQuickItem* entry : entries()) {
        if (entry->property("kind").toString() == QStringLiteral("row")) {
            const QString key = entry->property("key").toString();
            if (key != lastGroup) all.append(const_cast<RowGroups*>(this)->group(key));
            lastGroup = key;
            continue;
        }
        lastGroup.clear();
        all.append(accessibleItemsUnder(entry));
    }
    return all;
}

QAccessibleInterface* RowGroups::group(const QString& key) {
    QObject*& group = m_groups[key];
    if (!group) {
        group = new QObject(this);
        group->setObjectName(key);
        auto* iface = new GroupAccessible(group, this, key);
        QAccessible::registerAccessibleInterface(iface);
    }
    return QAccessible::queryAccessibleInterface(group);
}

// ---- ListRow -------------------------------------------------------------------------

void ListRow::setAccessibleName(const QString& name) {
    if (name == m_accessibleName) return;
    // Not told as a change: a row's words change with each reading (its held time, its
    // New mark going), and a reader would read the focused row out again each time.
    m_accessibleName = name;
    emit accessibleNameChanged();
}

void ListRow::setGroup(const QString& group) {
    if (group == m_group) return;
    m_group = group;
    emit groupChanged();
}

}  // namespace lullwick::ui
