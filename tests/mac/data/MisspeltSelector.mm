// A fixture of the Objective-C++ check: everything here is right except one selector
// (singular "URL"), which the check must report.
#import <AppKit/AppKit.h>

void revealInFinder(NSURL* url) {
    [NSWorkspace.sharedWorkspace activateFileViewerSelectingURL:url];
}
