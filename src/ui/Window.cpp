#include "ui/Window.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPalette>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>

#include "ui/ContentController.h"

namespace lullwick::ui {

void configureApplication(QGuiApplication& app) {
    app.setApplicationName(QStringLiteral("Lullwick"));
    app.setApplicationDisplayName(QStringLiteral("Lullwick"));
    app.setApplicationVersion(QStringLiteral(LULLWICK_VERSION));
    app.setDesktopFileName(QStringLiteral("app.lullwick.Lullwick"));
    // Fusion follows the system palette, light or dark, and needs no desktop
    // integration, so the window looks the same under a bare X server.
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    // Symbols come from the desktop's icon theme; Breeze fills in whatever it lacks,
    // and stands in entirely where the desktop names no theme.
    // Some platforms (offscreen, a bare X server without a desktop) name no icon folders,
    // so the freedesktop ones are added here.
    QStringList searchPaths = QIcon::themeSearchPaths();
    const QStringList iconDirs = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                           QStandardPaths::LocateDirectory);
    for (const QString& dir : iconDirs) {
        if (!searchPaths.contains(dir)) searchPaths.append(dir);
    }
    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setFallbackThemeName(QStringLiteral("breeze"));
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor")) {
        QIcon::setThemeName(QStringLiteral("breeze"));
    }
    followPaletteWithIconTheme();
    app.setWindowIcon(QIcon(QStringLiteral(":/icons/app.lullwick.Lullwick.svg")));
}

void followPaletteWithIconTheme() {
    // Only our own Breeze choice follows the palette; a theme the desktop names stands.
    const QString theme = QIcon::themeName();
    if (theme != QLatin1String("breeze") && theme != QLatin1String("breeze-dark")) return;
    const bool dark = QGuiApplication::palette().color(QPalette::Active, QPalette::Window).lightnessF() < 0.5;
    // Dark glyphs on a dark window would vanish, so a dark palette takes Breeze Dark.
    QIcon::setThemeName(dark ? QStringLiteral("breeze-dark") : QStringLiteral("breeze"));
}

QQuickWindow* loadMainWindow(QQmlApplicationEngine& engine, ContentController* controller, QObject* updater) {
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(controller)},
                                 {QStringLiteral("updater"), QVariant::fromValue(updater)}});
    engine.load(QUrl(QStringLiteral("qrc:/Lullwick/Main.qml")));
    if (engine.rootObjects().isEmpty()) return nullptr;
    return qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
}

}  // namespace lullwick::ui
