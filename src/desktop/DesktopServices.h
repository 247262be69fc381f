#pragma once

#include <QObject>
#include <QString>

#include "model/SettingsPane.h"

namespace lullwick {

// Opens what the screens point to, by what it is for: the system monitor, a place in the
// system's settings, a file in the file manager. Each platform's desktop services
// (src/*/desktop) open what stands for them there. Where nothing fits, nothing happens and
// nothing is reported.
class DesktopServices : public QObject {
    Q_OBJECT
public:
    explicit DesktopServices(QObject* parent = nullptr) : QObject(parent) {}

    virtual void openSystemMonitor() = 0;
    // Whether openSystemMonitor() would open something here: a button that could do
    // nothing is not offered.
    virtual bool canOpenSystemMonitor() const { return true; }
    virtual void openSettings(SettingsPane pane) = 0;
    // Whether openSettings(pane) would open something here: a link whose settings app is
    // missing says so instead of doing nothing.
    virtual bool canOpenSettings(SettingsPane pane) const {
        (void)pane;
        return true;
    }
    // Show the file selected in the file manager.
    virtual void revealFile(const QString& path) = 0;
};

// The running system's services, owned by `parent`.
DesktopServices* newSystemDesktopServices(QObject* parent = nullptr);

}  // namespace lullwick
