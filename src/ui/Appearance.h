#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace lullwick::ui {

// Platform look that QML cannot find out by itself: the icons for the symbol names of
// the screens and the system's fixed-pitch font.
class Appearance : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString monospaceFamily READ monospaceFamily CONSTANT)

public:
    explicit Appearance(QObject* parent = nullptr);

    // The app's own icon for a symbol name (src/ui/icons/SYMBOL.svg, one colour, for
    // the screen to tint); empty for a name it has no icon for.
    Q_INVOKABLE QString iconSource(const QString& symbol) const;
    // A shortcut ("Ctrl+R") as this system writes it: "Ctrl+R" here, "⌘R" on a Mac.
    Q_INVOKABLE QString shortcutText(const QString& portable) const;
    // A help text with its shortcut after it: "Read everything again now (Ctrl+R)".
    Q_INVOKABLE QString withShortcut(const QString& help, const QString& portable) const;
    QString monospaceFamily() const;
};

}  // namespace lullwick::ui
