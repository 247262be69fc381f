// The entry of the window application. It takes no arguments of its own; Qt's own
// options (such as -platform) are handled by QGuiApplication.
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>

#include "desktop/Updater.h"
#include "base/SignalCleanup.h"
#include "ui/ContentController.h"
#include "ui/Window.h"

Q_IMPORT_QML_PLUGIN(LullwickPlugin)

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    // Ctrl-C or a kill during a decode leaves no private folder and no tool behind.
    lullwick::signalcleanup::installHandlers();
    lullwick::ui::configureApplication(app);

    // Created once, started at once, alive until the application ends.
    lullwick::UpdaterController updater;
    updater.startUpdater();

    QQmlApplicationEngine engine;
    auto* controller = new lullwick::ui::ContentController(&engine);
    if (!lullwick::ui::loadMainWindow(engine, controller, &updater)) return 1;
    const int status = app.exec();

    // Quitting does not wait for a tool that is still running (spindump can take a
    // while): the models' executors would wait for it while unwinding, so the process
    // ends here instead. Nothing is saved on the way out anyway.
    const auto* model = controller->model();
    const auto* restartModel = controller->restartModel();
    if (model->isFetching() || restartModel->isAnalyzing() || restartModel->isDecoding()) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
