#pragma once

#include <QAccessible>
#include <QAccessibleObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What the window tells a screen reader beyond what Qt Quick 6.4 can: accessible
// interfaces of the app's own for the controls whose state QML cannot say, and the
// accessibility updates made safe and passed on in full.
namespace lullwick::ui {

// Installs, once and before any window is made, the interfaces below and the handler of
// accessibility updates.
void installAccessibility();

// Where `local` (in the item's own coordinates; the whole item by default) is on the
// screen; empty for an item outside any window.
QRect screenRect(const QQuickItem* item, const QRectF& local);
QRect screenRect(const QQuickItem* item);

// The item's `Accessible` attached object, where QML sets its accessible properties (its
// name above all), or null while none is set.
QObject* accessibleAttached(const QQuickItem* item);

// Drops the interface Qt Quick may have made for `item` already, as its accessible
// properties were set, so that the app's own is made in its place when next asked.
void dropQtInterface(QQuickItem* item);

// The part of an accessible interface every one of the app's own controls shares: a
// leaf in the tree (its children's texts are in its own), placed where its item is.
class ItemAccessible : public QAccessibleObject {
public:
    explicit ItemAccessible(QQuickItem* item) : QAccessibleObject(item), m_item(item) {}

    QQuickItem* item() const { return m_item; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QRect rect() const override;
    // Visible, focusable and focused as the item is.
    QAccessible::State state() const override;
    // Its `Accessible.name`.
    QString accessibleName() const;

private:
    QPointer<QQuickItem> m_item;
};

// The part of an accessible text every one of the app's own texts shares, over a Qt Quick
// text item (a TextInput, a TextEdit): the caret, the selection and where a character is
// are the item's. A reader may be given other words than the item shows; each offset is
// then carried between the two by the mappings, which are the same place by default.
class ItemTextAccessible : public ItemAccessible, public QAccessibleTextInterface {
public:
    using ItemAccessible::ItemAccessible;

    QAccessible::Role role() const override { return QAccessible::EditableText; }
    // Its `Accessible.name`, and the whole text as its value.
    QString text(QAccessible::Text t) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QString text(int start, int end) const override;
    int characterCount() const override { return static_cast<int>(whole().size()); }
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    int selectionCount() const override;
    void selection(int index, int* start, int* end) const override;
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override;
    void setSelection(int, int start, int end) override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    // The view follows the caret.
    void scrollToSubstring(int start, int) override { setCursorPosition(start); }

protected:
    // The whole text a reader is given.
    virtual QString whole() const = 0;
    // A position in the item's text as the reader's offset, and back.
    virtual int toReader(int position) const { return position; }
    virtual int toShown(int offset) const { return offset; }
};

// A control that opens and closes what belongs to it (a Summary section's header): a
// button that says whether it is expanded, and says so when that changes. What a reader
// calls it is its `Accessible.name`: its title and count, not its state; Qt Quick tells
// a reader when that changes. The screen sets `Accessible.role` on it all the same,
// which puts it in Qt Quick's accessible tree.
class Disclosure : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY expandedChanged)

public:
    explicit Disclosure(QQuickItem* parent = nullptr);

    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);

signals:
    void expandedChanged();
    // Asked to open or close: by the keys, a click, or a screen reader's press or toggle.
    void toggleRequested();

private:
    bool m_expanded = false;
};

}  // namespace lullwick::ui
