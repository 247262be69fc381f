#pragma once

#include <QObject>
#include <QString>

namespace lullwick {

// Opens what the screens link to: an application by its path, a settings pane or web
// page by URL, and a file selected in the file manager. The paths and URLs are the
// screens' own identifiers; each platform's desktop services (src/*/desktop) open what
// they stand for there. Where nothing fits, nothing happens and nothing is reported.
class DesktopServices : public QObject {
    Q_OBJECT
public:
    explicit DesktopServices(QObject* parent = nullptr) : QObject(parent) {}

    // The system monitor, by the path that names it.
    static constexpr const char* systemMonitorPath = "/System/Applications/Utilities/Activity Monitor.app";

    // Open the application at `path` ("/System/Applications/Utilities/Activity Monitor.app").
    Q_INVOKABLE virtual void openApplication(const QString& path) = 0;
    // Whether openApplication(path) would open something here: a button that could do
    // nothing is not offered.
    virtual bool canOpenApplication(const QString& path) const {
        (void)path;
        return true;
    }
    // Open a URL such as "x-apple.systempreferences:com.apple.BluetoothSettings";
    // a text that makes no valid URL does nothing.
    Q_INVOKABLE virtual void openURL(const QString& urlText) = 0;
    // Whether openURL(urlText) would open something here: a link whose settings app is
    // missing says so instead of doing nothing.
    virtual bool canOpenURL(const QString& urlText) const {
        (void)urlText;
        return true;
    }
    // Show the file selected in the file manager.
    Q_INVOKABLE virtual void revealFile(const QString& path) = 0;
};

// The running system's services, owned by `parent`.
DesktopServices* newSystemDesktopServices(QObject* parent = nullptr);

}  // namespace lullwick
