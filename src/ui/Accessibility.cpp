#include "ui/Accessibility.h"

#include <QAccessible>
#include <QQuickWindow>

#include <algorithm>

#include "desktop/ScreenReader.h"
#include "ui/DetailsText.h"
#include "ui/RowGroups.h"

namespace lullwick::ui {

namespace {

// Whether the event says an item outside any window was shown or hidden. Qt 6.4 counts an
// item without a parent as visible: as an item is destroyed, its children that were hidden
// with it (a closed dialog's buttons, a menu's items) are told as shown, and the AT-SPI
// bridge then reads the half-destroyed item and crashes. It did on every quit under Orca.
// An item outside any window is shown to no one; the event says nothing a reader needs.
bool showsOrHidesOutsideAWindow(const QAccessibleEvent* event) {
    if (event->type() != QAccessible::ObjectShow && event->type() != QAccessible::ObjectHide) return false;
    // No cast through the meta-object: the object may be half destroyed.
    QObject* object = event->object();
    return object && object->isQuickItemType() && !static_cast<QQuickItem*>(object)->window();
}

void passOnUpdate(QAccessibleEvent* event) {
    if (showsOrHidesOutsideAWindow(event)) return;
    if (tellScreenReader(event)) return;
    // Qt's own bridge takes the event when no handler is installed.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&passOnUpdate);
}

// A one-line text field (a TextInput, a Controls TextField) as Qt Quick 6.4 hands it to a
// reader says its attribute runs are empty, and Orca then speaks none of its text: the
// same text, with one run over it all.
class TextFieldAccessible final : public ItemTextAccessible {
public:
    explicit TextFieldAccessible(QQuickItem* field) : ItemTextAccessible(field) {}
    QAccessible::State state() const override {
        QAccessible::State state = ItemAccessible::state();
        state.focusable = true;
        state.editable = item() && !item()->property("readOnly").toBool();
        state.readOnly = !state.editable;
        state.selectableText = true;
        return state;
    }
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    // What it shows: a password field's dots, not the password.
    QString whole() const override { return item() ? item()->property("displayText").toString() : QString(); }
};

QAccessibleInterface* appInterface(const QString& className, QObject* object) {
    if (className == QStringLiteral("QQuickTextInput") && object->isQuickItemType()) {
        return new TextFieldAccessible(static_cast<QQuickItem*>(object));
    }
    if (QAccessibleInterface* details = DetailsText::accessibleFor(object)) return details;
    if (QAccessibleInterface* list = rowGroupsInterface(object)) return list;
    if (auto* disclosure = qobject_cast<Disclosure*>(object)) {
        class DisclosureAccessible final : public ItemAccessible, public QAccessibleActionInterface {
        public:
            explicit DisclosureAccessible(Disclosure* disclosure) : ItemAccessible(disclosure) {}
            Disclosure* disclosure() const { return static_cast<Disclosure*>(item()); }
            QAccessible::Role role() const override { return QAccessible::Button; }
            QString text(QAccessible::Text t) const override {
                return t == QAccessible::Name ? accessibleName() : QString();
            }
            QAccessible::State state() const override {
                QAccessible::State state = ItemAccessible::state();
                state.expandable = true;
                state.expanded = disclosure() && disclosure()->expanded();
                state.collapsed = !state.expanded;
                return state;
            }
            void* interface_cast(QAccessible::InterfaceType type) override {
                return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
            }
            QStringList actionNames() const override { return {pressAction(), toggleAction()}; }
            void doAction(const QString& name) override {
                if ((name == pressAction() || name == toggleAction()) && disclosure()) emit disclosure()->toggleRequested();
            }
            QStringList keyBindingsForAction(const QString&) const override { return {}; }
        };
        return new DisclosureAccessible(disclosure);
    }
    return nullptr;
}

}  // namespace

void installAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(&appInterface);
        QAccessible::installUpdateHandler(&passOnUpdate);
        return true;
    }();
    (void)installed;
}

QRect screenRect(const QQuickItem* item, const QRectF& local) {
    if (!item || !item->window()) return {};
    const QRectF scene = item->mapRectToScene(local);
    return QRect(item->window()->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
}

QRect screenRect(const QQuickItem* item) {
    return item ? screenRect(item, QRectF(0, 0, item->width(), item->height())) : QRect();
}

QObject* accessibleAttached(const QQuickItem* item) {
    for (QObject* child : item->children()) {
        if (child->inherits("QQuickAccessibleAttached")) return child;
    }
    return nullptr;
}

void dropQtInterface(QQuickItem* item) {
    if (!QAccessible::isActive()) return;
    // Ours are all ItemAccessibles; the one made before the item became ours is Qt's.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(item);
    if (made && !dynamic_cast<ItemAccessible*>(made)) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

// ---- ItemAccessible ------------------------------------------------------------------

QWindow* ItemAccessible::window() const { return m_item ? m_item->window() : nullptr; }

QAccessibleInterface* ItemAccessible::parent() const {
    if (!m_item) return nullptr;
    QQuickWindow* window = m_item->window();
    // The nearest item above it that Qt Quick's tree holds, or the window at the top, as
    // Qt Quick's own interfaces find theirs.
    for (QQuickItem* above = m_item->parentItem(); above; above = above->parentItem()) {
        if ((window && above == window->contentItem()) || !above->parentItem()) break;
        if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(above)) return iface;
    }
    return window ? QAccessible::queryAccessibleInterface(window) : nullptr;
}

QRect ItemAccessible::rect() const { return screenRect(m_item); }

QAccessible::State ItemAccessible::state() const {
    QAccessible::State state;
    if (!m_item) {
        state.invalid = true;
        return state;
    }
    state.invisible = !m_item->window() || !m_item->window()->isVisible() || !m_item->isVisible() ||
                      qFuzzyIsNull(m_item->opacity());
    state.focusable = m_item->activeFocusOnTab();
    state.focused = m_item->hasActiveFocus();
    state.disabled = !m_item->isEnabled();
    return state;
}

QString ItemAccessible::accessibleName() const {
    const QObject* attached = m_item ? accessibleAttached(m_item) : nullptr;
    return attached ? attached->property("name").toString() : QString();
}

// ---- ItemTextAccessible --------------------------------------------------------------

QString ItemTextAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Name) return accessibleName();
    if (t == QAccessible::Value) return whole();
    return {};
}

void* ItemTextAccessible::interface_cast(QAccessible::InterfaceType type) {
    return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this) : nullptr;
}

QString ItemTextAccessible::text(int start, int end) const {
    const QString all = whole();
    if (end < 0 || end > all.size()) end = static_cast<int>(all.size());
    start = std::clamp(start, 0, end);
    return all.mid(start, end - start);
}

int ItemTextAccessible::cursorPosition() const {
    return item() ? toReader(item()->property("cursorPosition").toInt()) : 0;
}

void ItemTextAccessible::setCursorPosition(int position) {
    if (item()) item()->setProperty("cursorPosition", toShown(position));
}

int ItemTextAccessible::selectionCount() const {
    return item() && item()->property("selectionStart") != item()->property("selectionEnd") ? 1 : 0;
}

void ItemTextAccessible::selection(int index, int* start, int* end) const {
    const bool has = index == 0 && selectionCount();
    *start = has ? toReader(item()->property("selectionStart").toInt()) : 0;
    *end = has ? toReader(item()->property("selectionEnd").toInt()) : 0;
}

void ItemTextAccessible::removeSelection(int) {
    if (item()) QMetaObject::invokeMethod(item(), "deselect");
}

void ItemTextAccessible::setSelection(int, int start, int end) {
    if (item()) QMetaObject::invokeMethod(item(), "select", Q_ARG(int, toShown(start)), Q_ARG(int, toShown(end)));
}

QRect ItemTextAccessible::characterRect(int offset) const {
    if (!item() || !item()->window()) return {};
    QRectF local;
    QMetaObject::invokeMethod(item(), "positionToRectangle", Q_RETURN_ARG(QRectF, local), Q_ARG(int, toShown(offset)));
    return screenRect(item(), local);
}

int ItemTextAccessible::offsetAtPoint(const QPoint& point) const {
    if (!item()) return -1;
    const QPointF local = item()->mapFromGlobal(QPointF(point));
    int position = 0;
    QMetaObject::invokeMethod(item(), "positionAt", Q_RETURN_ARG(int, position), Q_ARG(qreal, local.x()),
                              Q_ARG(qreal, local.y()));
    return toReader(position);
}

// ---- Disclosure ----------------------------------------------------------------------

Disclosure::Disclosure(QQuickItem* parent) : QQuickItem(parent) {}

void Disclosure::setExpanded(bool expanded) {
    if (expanded == m_expanded) return;
    m_expanded = expanded;
    emit expandedChanged();
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

}  // namespace lullwick::ui
