// Renders each tab of the window, light and dark, with the preview fixtures:
//   lullwick-render OUTPUT_DIR
// writes summary-light.png, restart-light.png, details-light.png and the -dark ones.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>

#include <cstdio>

#include "ui/Window.h"
#include "ui/preview/Render.h"

Q_IMPORT_QML_PLUGIN(LullwickPlugin)

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    lullwick::ui::configureApplication(app);
    if (argc != 2) {
        std::fprintf(stderr, "usage: lullwick-render OUTPUT_DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }

    lullwick::preview::Scenario::Options options;
    options.locale = {"en_US", "Europe/Berlin"};
    return lullwick::preview::renderTabs(out, options);
}
