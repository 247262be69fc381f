#include "ui/ReadingOrder.h"

#include <algorithm>

namespace lullwick::ui {

ReadingOrder::ReadingOrder(QObject* parent) : QObject(parent), m_readerActive(QAccessible::isActive()) {
    QAccessible::installActivationObserver(this);
}

ReadingOrder::~ReadingOrder() { QAccessible::removeActivationObserver(this); }

void ReadingOrder::accessibilityActiveChanged(bool active) {
    if (active == m_readerActive) return;
    m_readerActive = active;
    emit readerActiveChanged();
}

void ReadingOrder::byPosition(QQuickItem* container) const {
    if (!container) return;
    // Hidden children too: while the whole list is hidden (another tab shown) every child
    // is, and the order must hold when it shows again. A child kept for reuse sits
    // anywhere; it is neither read nor reached.
    QList<QQuickItem*> children = container->childItems();
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem* a, const QQuickItem* b) { return a->y() < b->y(); });
    for (qsizetype i = 1; i < children.size(); ++i) children[i]->stackAfter(children[i - 1]);
}

}  // namespace lullwick::ui
