// The entry of the window application. It takes no arguments of its own; Qt's own
// options (such as -platform) are handled by QGuiApplication.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>

#include "desktop/Updater.h"
#include "ui/ContentController.h"
#include "ui/Window.h"

Q_IMPORT_QML_PLUGIN(LullwickPlugin)

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    lullwick::ui::configureApplication(app);

    // Created once, started at once, alive until the application ends.
    lullwick::UpdaterController updater;
    updater.startUpdater();

    QQmlApplicationEngine engine;
    auto* controller = new lullwick::ui::ContentController(&engine);
    if (!lullwick::ui::loadMainWindow(engine, controller, &updater)) return 1;
    return app.exec();
}
