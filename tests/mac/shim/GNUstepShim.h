// Check-only declarations of the AppKit API that GNUstep's headers lack, so that the
// macOS sources can be syntax-checked on Linux. Force-included by the check
// (-include), after AppKit; the macOS build never sees this file. Each declaration
// copies the signature of the macOS 14 SDK.
#pragma once

#import <AppKit/AppKit.h>

@interface NSWorkspaceOpenConfiguration : NSObject
+ (instancetype)configuration;
@property BOOL activates;
@end

@interface NSWorkspace (LullwickCheckShim)
- (void)activateFileViewerSelectingURLs:(NSArray<NSURL*>*)fileURLs;
- (void)openApplicationAtURL:(NSURL*)applicationURL
               configuration:(NSWorkspaceOpenConfiguration*)configuration
           completionHandler:(void (^)(NSRunningApplication* app, NSError* error))completionHandler;
@end
