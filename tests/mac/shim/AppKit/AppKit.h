// Check-only: AppKit as the macOS sources import it, for their syntax check on Linux.
// GNUstep's AppKit, then the part of the macOS 14 SDK that GNUstep lacks, each
// declaration copying the SDK's signature. The macOS build never sees this file.
#pragma once
#pragma clang system_header

#include_next <AppKit/AppKit.h>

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
