#include "ui/Appearance.h"

#include <QFontDatabase>

#include "ui/Symbols.h"

namespace lullwick::ui {

Appearance::Appearance(QObject* parent) : QObject(parent) {}

QString Appearance::iconName(const QString& symbol) const {
    const std::optional<SymbolIcon> icon = symbolIcon(symbol.toStdString());
    if (!icon) return {};
    return QString::fromUtf8(icon->iconName.data(), static_cast<qsizetype>(icon->iconName.size()));
}

bool Appearance::iconTinted(const QString& symbol) const {
    const std::optional<SymbolIcon> icon = symbolIcon(symbol.toStdString());
    return !icon || icon->tinted;
}

QString Appearance::monospaceFamily() const {
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

}  // namespace lullwick::ui
