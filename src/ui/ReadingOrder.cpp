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
    QList<QQuickItem*> shown;
    for (QQuickItem* child : container->childItems()) {
        if (child->isVisible()) shown.append(child);
    }
    std::stable_sort(shown.begin(), shown.end(), [](const QQuickItem* a, const QQuickItem* b) { return a->y() < b->y(); });
    for (qsizetype i = 1; i < shown.size(); ++i) shown[i]->stackAfter(shown[i - 1]);
}

}  // namespace lullwick::ui
