#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace lullwick::ui {

// Platform look that QML cannot find out by itself: icon names for the symbol names
// of the screens and the system's fixed-pitch font.
class Appearance : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString monospaceFamily READ monospaceFamily CONSTANT)

public:
    explicit Appearance(QObject* parent = nullptr);

    // The theme icon for a symbol name; empty for a name the table lacks.
    Q_INVOKABLE QString iconName(const QString& symbol) const;
    // False for icons that carry their own colours and must not be tinted.
    Q_INVOKABLE bool iconTinted(const QString& symbol) const;
    QString monospaceFamily() const;
};

}  // namespace lullwick::ui
