#include "ui/Appearance.h"

#include <QFile>
#include <QFontDatabase>
#include <QKeySequence>

namespace lullwick::ui {

Appearance::Appearance(QObject* parent) : QObject(parent) {}

QString Appearance::iconSource(const QString& symbol) const {
    // The window's icons ship with it rather than coming from the desktop's icon
    // theme: a Mac has none, and a theme's dark-on-dark glyphs vanish in a dark window.
    const QString path = QStringLiteral(":/symbols/") + symbol + QStringLiteral(".svg");
    if (symbol.isEmpty() || !QFile::exists(path)) return {};
    return QStringLiteral("qrc") + path;
}

QString Appearance::shortcutText(const QString& portable) const {
    return QKeySequence(portable, QKeySequence::PortableText).toString(QKeySequence::NativeText);
}

QString Appearance::withShortcut(const QString& help, const QString& portable) const {
    const QString keys = shortcutText(portable);
    if (keys.isEmpty()) return help;
    return help.isEmpty() ? keys : help + QStringLiteral(" (") + keys + QStringLiteral(")");
}

QString Appearance::monospaceFamily() const {
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

}  // namespace lullwick::ui
