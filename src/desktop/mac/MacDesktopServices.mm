// Opening applications, System Settings panes and files on macOS, through NSWorkspace.
//
// Written to be correct with and without automatic reference counting: only
// autoreleased objects are used, inside a pool of their own, and nothing is kept.
#import <AppKit/AppKit.h>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QUrl>

#include "desktop/DesktopServices.h"

namespace lullwick {

namespace {

NSString* toNSString(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return [NSString stringWithUTF8String:bytes.constData()];
}

NSURL* fileURL(const QString& path) { return [NSURL fileURLWithPath:toNSString(path)]; }

// Only the links the screens show: System Settings panes and web pages. Other schemes
// (file URLs among them) could start programs, so they are refused.
bool isOpenableScheme(const QString& scheme) {
    return scheme == u"x-apple.systempreferences" || scheme == u"http" || scheme == u"https";
}

class MacDesktopServices final : public DesktopServices {
public:
    using DesktopServices::DesktopServices;

    void openApplication(const QString& path) override {
        // Only an application bundle given by its full path; a bare name or a file
        // that is not a bundle opens nothing.
        const QString clean = QDir::cleanPath(path);
        if (!QDir::isAbsolutePath(clean) || !clean.endsWith(u".app") || !QFileInfo(clean).isDir()) return;
        @autoreleasepool {
            NSWorkspaceOpenConfiguration* configuration = [NSWorkspaceOpenConfiguration configuration];
            configuration.activates = YES;
            // Nothing is reported when it cannot start, as on every platform.
            [NSWorkspace.sharedWorkspace openApplicationAtURL:fileURL(clean)
                                                configuration:configuration
                                            completionHandler:nil];
        }
    }

    void openURL(const QString& urlText) override {
        const QUrl url(urlText, QUrl::StrictMode);
        if (!url.isValid() || url.isEmpty() || !isOpenableScheme(url.scheme().toLower())) return;
        @autoreleasepool {
            NSURL* target = [NSURL URLWithString:toNSString(url.toString(QUrl::FullyEncoded))];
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
