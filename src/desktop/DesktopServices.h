#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

class QWindow;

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

    // A filter of a file chooser: its name and its patterns ("Text files", {"*.txt"}).
    struct FileFilter {
        QString name;
        QStringList patterns;
    };
    // Asks the desktop's own file chooser for one file to open, over `window`: false when
    // the desktop has none to offer here. The answer is fileChosen, nothing when the user
    // cancels, or fileChooserFailed when the chooser could not be shown after all.
    virtual bool chooseFileToOpen(const QString& title, const QList<FileFilter>& filters, QWindow* window) {
        (void)title;
        (void)filters;
        (void)window;
        return false;
    }

    // Whether Qt's own file dialog is the system's chooser here (a Mac's), for where
    // chooseFileToOpen has none to offer.
    virtual bool qtFileDialogIsNative() const { return false; }

signals:
    void fileChosen(const QUrl& url);
    void fileChooserFailed();
};

// The running system's services, owned by `parent`.
DesktopServices* newSystemDesktopServices(QObject* parent = nullptr);

}  // namespace lullwick
