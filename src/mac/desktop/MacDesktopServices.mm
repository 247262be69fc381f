// Opening Activity Monitor, System Settings panes and files on macOS, through NSWorkspace.
//
// Written to be correct with and without automatic reference counting: only
// autoreleased objects are used, inside a pool of their own, and nothing is kept.
#import <AppKit/AppKit.h>

#include <string>
#include <string_view>

#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include "desktop/DesktopServices.h"
#include "mac/desktop/MacPlaces.h"

namespace lullwick {

namespace {

NSString* toNSString(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return [NSString stringWithUTF8String:bytes.constData()];
}

NSString* toNSString(std::string_view text) { return [NSString stringWithUTF8String:std::string(text).c_str()]; }

NSURL* fileURL(const QString& path) { return [NSURL fileURLWithPath:toNSString(path)]; }

class MacDesktopServices final : public DesktopServices {
public:
    using DesktopServices::DesktopServices;

    // Qt's file dialog on a Mac is the system's own open panel.
    bool qtFileDialogIsNative() const override { return true; }

    void openSystemMonitor() override {
        @autoreleasepool {
            NSWorkspaceOpenConfiguration* configuration = [NSWorkspaceOpenConfiguration configuration];
            configuration.activates = YES;
            // Nothing is reported when it cannot start, as on every platform.
            [NSWorkspace.sharedWorkspace openApplicationAtURL:[NSURL fileURLWithPath:toNSString(macplaces::kActivityMonitor)]
                                                configuration:configuration
                                            completionHandler:nil];
        }
    }

    void openSettings(SettingsPane pane) override {
        @autoreleasepool {
            NSURL* target = [NSURL URLWithString:toNSString(macplaces::settingsAddress(pane))];
            if (target == nil) return;
            [NSWorkspace.sharedWorkspace openURL:target];
        }
    }

    void revealFile(const QString& path) override {
        if (path.isEmpty()) return;
        const QFileInfo info(path);
        // A report removed since it was found: show the folder it was in instead.
        // Selecting (rather than opening) never starts a bundle that happens to be there.
        QString shown;
        if (info.exists()) {
            shown = info.absoluteFilePath();
        } else if (QFileInfo(info.absolutePath()).isDir()) {
            shown = info.absolutePath();
        } else {
            return;
        }
        @autoreleasepool {
            [NSWorkspace.sharedWorkspace activateFileViewerSelectingURLs:@[ fileURL(shown) ]];
        }
    }
};

}  // namespace

DesktopServices* newSystemDesktopServices(QObject* parent) { return new MacDesktopServices(parent); }

}  // namespace lullwick
