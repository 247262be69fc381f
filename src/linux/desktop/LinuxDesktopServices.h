#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>
#include <QUrl>

#include "desktop/DesktopServices.h"

namespace lullwick {

class PortalFileChooser;

// On Linux: the desktop's system monitor, its settings panel for each pane the Summary
// points to, and the file manager (FileManager1 over D-Bus, else the folder) for
// "Reveal report".
class LinuxDesktopServices : public DesktopServices {
    Q_OBJECT
public:
    // Where programs are looked for. Tests hand in folders of their own.
    struct Environment {
        QString currentDesktop;       // as in XDG_CURRENT_DESKTOP, e.g. "ubuntu:GNOME"
        QStringList executableDirs;   // searched in order; empty finds nothing
        QStringList applicationDirs;  // folders of desktop entries, most important first
        // The running session: $XDG_CURRENT_DESKTOP, $PATH and the applications folders.
        static Environment fromSystem();
    };

    // One program start, without a shell.
    struct Command {
        QString program;  // absolute path
        QStringList arguments;
        bool operator==(const Command&) const = default;
    };

    explicit LinuxDesktopServices(QObject* parent = nullptr);
    explicit LinuxDesktopServices(Environment environment, QObject* parent = nullptr);

    void openSystemMonitor() override;
    bool canOpenSystemMonitor() const override;
    void openSettings(SettingsPane pane) override;
    bool canOpenSettings(SettingsPane pane) const override;
    void revealFile(const QString& path) override;
    // Through the desktop portal, where there is one.
    bool chooseFileToOpen(const QString& title, const QList<FileFilter>& filters, QWindow* window) override;

    // What the actions would start; absent when nothing fits.
    std::optional<Command> systemMonitorCommand() const;
    std::optional<Command> settingsCommand(SettingsPane pane) const;

    const Environment& environment() const { return m_environment; }

protected:
    // Starts the program detached from this one.
    virtual void launch(const QString& program, const QStringList& arguments);
    // Hands a web or file URL to the desktop (QDesktopServices).
    virtual void openWithDesktop(const QUrl& url);
    // Asks the file manager over D-Bus to show `fileURL` selected; `done` receives
    // whether it agreed. Asynchronous, with a short timeout.
    virtual void askFileManagerToShow(const QUrl& fileURL, std::function<void(bool shown)> done);

private:
    QString findExecutable(const QString& name) const;
    std::optional<Command> commandFromDesktopEntry(const QString& desktopId) const;
    std::optional<Command> commandFor(const QString& name, const QStringList& arguments) const;

    Environment m_environment;
    PortalFileChooser* m_chooser = nullptr;
};

}  // namespace lullwick
