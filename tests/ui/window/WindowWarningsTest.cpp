// Loads the real window with the real models, as the application does, shows every
// tab and fails on any QML warning or error. On machines without pmset the first
// reading ends in the error state, which the window must show cleanly too.
#include <QDir>
#include <QGuiApplication>
#include <QMutex>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>

#include "../TestApp.h"
#include "desktop/Updater.h"
#include "ui/ContentController.h"
#include "ui/Window.h"

Q_IMPORT_QML_PLUGIN(LullwickPlugin)

namespace {

QMutex messagesMutex;
QStringList messages;

void record(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const char* kind = type == QtDebugMsg ? "debug" : type == QtInfoMsg ? "info" : type == QtWarningMsg ? "warning"
                                                                                                      : "error";
    std::fprintf(stderr, "%s: %s (%s:%d)\n", kind, qPrintable(text), context.file ? context.file : "", context.line);
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) {
        QMutexLocker lock(&messagesMutex);
        messages.append(text);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    // A private runtime folder, so Qt has nothing to warn about on bare machines.
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(record);

    QGuiApplication app(argc, argv);
    lullwick::ui::configureApplication(app);
    lullwick::UpdaterController updater(QUrl(), QStringLiteral("0.1.0"));
    updater.startUpdater();

    QQmlApplicationEngine engine;
    auto* controller = new lullwick::ui::ContentController(&engine);
    QQuickWindow* window = lullwick::ui::loadMainWindow(engine, controller, &updater);
    if (!window) {
        std::fprintf(stderr, "FAIL: the window did not load\n");
        return 1;
    }

    using lullwick::uitest::waitUntil;
    const auto* model = controller->model();
    bool ok = waitUntil([&] { return (model->hasSnapshot() || model->hasLastError()) && !model->isFetching(); },
                        30000);
    if (!ok) std::fprintf(stderr, "FAIL: the first reading did not finish\n");

    controller->setSelectedTab(1);
    controller->analyze();
    ok = waitUntil([&] { return controller->restartModel()->hasAnalysis() && !controller->restartModel()->isAnalyzing(); },
                   30000) && ok;
    for (int tab : {2, 1, 0}) {
        controller->setSelectedTab(tab);
        lullwick::preview::settle(200);
    }
    // The menu's "Open Saved Listing…" opens the file dialog, and Cancel closes it.
    bool menuHasOpen = false;
    for (QObject* object : window->findChildren<QObject*>()) {
        if (object->property("text").toString() == QStringLiteral("Open Saved Listing…")) menuHasOpen = true;
    }
    if (!menuHasOpen) {
        std::fprintf(stderr, "FAIL: no Open Saved Listing… in the menu\n");
        ok = false;
    }
    // A build without an update feed offers no update check in the window's own menu,
    // not even a hidden one the arrow keys would reach.
    QObject* appMenu = window->findChild<QObject*>(QStringLiteral("appMenu"));
    if (!appMenu) {
        std::fprintf(stderr, "FAIL: no menu in the window\n");
        ok = false;
    }
    for (int i = 0; appMenu && i < appMenu->property("count").toInt(); ++i) {
        QQuickItem* item = nullptr;
        QMetaObject::invokeMethod(appMenu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
        if (item && item->objectName() == QStringLiteral("checkForUpdatesItem")) {
            std::fprintf(stderr, "FAIL: Check for Updates… is in the menu without a feed\n");
            ok = false;
        }
    }
    controller->setSelectedTab(0);
    QMetaObject::invokeMethod(window, "openSavedListing");
    // Without a desktop portal here, the window's own chooser.
    QObject* dialog = window->findChild<QObject*>(QStringLiteral("ownListingDialog"));
    if (!dialog || !waitUntil([&] { return dialog->property("visible").toBool(); }, 10000)) {
        std::fprintf(stderr, "FAIL: the file dialog did not open\n");
        ok = false;
    } else {
        lullwick::preview::settle(200);
        QMetaObject::invokeMethod(dialog, "reject");
        if (!waitUntil([&] { return !dialog->property("visible").toBool(); }, 10000)) {
            std::fprintf(stderr, "FAIL: the file dialog did not close\n");
            ok = false;
        }
    }

    // Shrink to the smallest size the window allows and back, to catch layout trouble.
    window->resize(640, 480);
    lullwick::preview::settle(200);
    window->resize(760, 600);
    lullwick::preview::settle(200);

    if (window->minimumWidth() != 640) {
        std::fprintf(stderr, "FAIL: minimum width %d\n", window->minimumWidth());
        ok = false;
    }
    if (window->title() != QLatin1String("Lullwick")) {
        std::fprintf(stderr, "FAIL: title %s\n", qPrintable(window->title()));
        ok = false;
    }

    QMutexLocker lock(&messagesMutex);
    if (!messages.isEmpty()) {
        std::fprintf(stderr, "FAIL: %lld warnings or errors\n", static_cast<long long>(messages.size()));
        ok = false;
    }
    if (ok) std::fprintf(stderr, "PASS\n");
    return ok ? 0 : 1;
}
