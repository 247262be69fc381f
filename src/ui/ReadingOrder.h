#pragma once

#include <QAccessible>
#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace lullwick::ui {

// What a screen reader is handed of a list, and the order the keyboard goes through it.
// Qt gives both the items a list has built, in the order they were built or reused; a
// list keeps them in the order they are shown, and can build all its rows while a reader
// is active.
class ReadingOrder : public QObject, private QAccessible::ActivationObserver {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Whether a screen reader (or other assistive technology) is reading the window.
    Q_PROPERTY(bool readerActive READ readerActive NOTIFY readerActiveChanged)

public:
    explicit ReadingOrder(QObject* parent = nullptr);
    ~ReadingOrder() override;

    bool readerActive() const { return m_readerActive; }
    // Restacks the children of `container` top to bottom, the order the reader reads them
    // in and Tab goes through them. QML cannot restack items itself.
    Q_INVOKABLE void byPosition(QQuickItem* container) const;

signals:
    void readerActiveChanged();

private:
    void accessibilityActiveChanged(bool active) override;
    bool m_readerActive = false;
};

}  // namespace lullwick::ui
