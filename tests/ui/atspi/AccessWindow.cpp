// The real window over scripted readings (the realistic listing), shown until it is ended:
// what
// tests/ui/atspi/check_atspi.py reads through the AT-SPI bus, as a screen reader does.
//   lullwick-access-window   (under Xvfb, with an at-spi bus on the session bus)
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>

#include <cstdio>

#include "ui/ContentController.h"
#include "ui/Window.h"
#include "ui/preview/Scripted.h"

Q_IMPORT_QML_PLUGIN(LullwickPlugin)

int main(int argc, char* argv[]) {
    // Scripted tools, not the desktop's buses: the session bus is the accessibility bus's.
    QGuiApplication app(argc, argv);
    lullwick::preview::Scenario scenario(lullwick::preview::Scenario::Options{});
    lullwick::ui::configureApplication(app);
    QQmlApplicationEngine engine;
    QQuickWindow* window = lullwick::ui::loadMainWindow(engine, scenario.controller(), nullptr);
    if (!window) {
        std::fprintf(stderr, "the window did not load\n");
        return 1;
    }
    // Short, so the Summary has rows well out of view.
    window->resize(window->width(), 300);
    // Under Xvfb no window manager hands out the keyboard: the window takes it itself.
    window->requestActivate();
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
