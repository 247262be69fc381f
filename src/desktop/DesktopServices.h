#pragma once

#include <QObject>
#include <QString>

namespace lullwick {

// Opens what the screens link to. On Linux: the desktop's system monitor for
// Activity Monitor, the matching settings panel for the System Settings links, and the
// file manager (FileManager1 over D-Bus, else the folder) for "Reveal report".
// Where nothing fits, nothing happens and nothing is reported.
class DesktopServices : public QObject {
    Q_OBJECT
public:
    explicit DesktopServices(QObject* parent = nullptr);

    static constexpr const char* activityMonitorPath = "/System/Applications/Utilities/Activity Monitor.app";

    // Open the application at `path` ("/System/Applications/Utilities/Activity Monitor.app").
    Q_INVOKABLE virtual void openApplication(const QString& path);
    // Open a URL such as "x-apple.systempreferences:com.apple.BluetoothSettings";
    // a text that makes no valid URL does nothing.
    Q_INVOKABLE virtual void openURL(const QString& urlText);
    // Show the file selected in the file manager.
    Q_INVOKABLE virtual void revealFile(const QString& path);
};

}  // namespace lullwick
