// A fixture of the Objective-C++ check: a method GNUstep adds and macOS does not have.
#import <AppKit/AppKit.h>

NSDictionary* extensionInfo() {
    return [NSWorkspace.sharedWorkspace infoForExtension:@"txt"];
}
