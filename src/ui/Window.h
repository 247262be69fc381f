#pragma once

#include <QObject>
#include <QtQml/qqml.h>

#include "desktop/Updater.h"

class QGuiApplication;
class QQmlApplicationEngine;
class QQuickWindow;

namespace lullwick::ui {

class ContentController;

// Application-wide settings made before any window exists: names, the Quick Controls
// style and the window icon.
void configureApplication(QGuiApplication& app);

// The updater as the window's menu sees it: its feed, its check and the dialog it asks for.
struct UpdaterControllerForeign {
    Q_GADGET
    QML_FOREIGN(lullwick::UpdaterController)
    QML_NAMED_ELEMENT(UpdaterController)
    QML_UNCREATABLE("The application makes the updater.")
};

// Loads the main window with its content controller and the updater (may be null).
// Returns the window, or null when it could not be created.
QQuickWindow* loadMainWindow(QQmlApplicationEngine& engine, ContentController* controller, UpdaterController* updater);

}  // namespace lullwick::ui
