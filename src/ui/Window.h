#pragma once

#include <QObject>

class QGuiApplication;
class QQmlApplicationEngine;
class QQuickWindow;

namespace lullwick::ui {

class ContentController;

// Application-wide settings made before any window exists: names, the Quick Controls
// style and the window icon.
void configureApplication(QGuiApplication& app);

// Loads the main window with its content controller and the updater (any object with
// checkForUpdates() and a showDialog(title, text) signal; may be null). Returns the
// window, or null when it could not be created.
QQuickWindow* loadMainWindow(QQmlApplicationEngine& engine, ContentController* controller, QObject* updater);

}  // namespace lullwick::ui
