// The desktop's list of running applications on macOS, read from NSWorkspace.
//
// Written to be correct with and without automatic reference counting: only
// autoreleased objects are used, inside a pool of their own, and nothing is kept.
#import <AppKit/AppKit.h>

#include <optional>
#include <string>
#include <vector>

#include "model/Workspace.h"

namespace lullwick {

namespace {

std::optional<std::string> utf8(NSString* text) {
    if (text == nil) return std::nullopt;
    const char* bytes = text.UTF8String;
    if (bytes == nullptr) return std::nullopt;
    return std::string(bytes);
}

ActivationPolicy activationPolicy(NSApplicationActivationPolicy policy) {
    switch (policy) {
    case NSApplicationActivationPolicyRegular: return ActivationPolicy::regular;
    case NSApplicationActivationPolicyAccessory: return ActivationPolicy::accessory;
    case NSApplicationActivationPolicyProhibited: return ActivationPolicy::prohibited;
    }
    // A policy added after this was written is not an ordinary application.
    return ActivationPolicy::prohibited;
}

class MacWorkspace final : public Workspace {
public:
    // In the workspace's own order; the filtering and sorting happen above this layer.
    std::vector<WorkspaceApplication> runningApplications() const override {
        std::vector<WorkspaceApplication> result;
        @autoreleasepool {
            NSArray<NSRunningApplication*>* running = NSWorkspace.sharedWorkspace.runningApplications;
            result.reserve(running.count);
            for (NSRunningApplication* app in running) {
                WorkspaceApplication entry;
                entry.localizedName = utf8(app.localizedName);
                entry.bundleIdentifier = utf8(app.bundleIdentifier);
                entry.pid = static_cast<Pid>(app.processIdentifier);
                entry.activationPolicy = activationPolicy(app.activationPolicy);
                result.push_back(std::move(entry));
            }
        }
        return result;
    }

    // That of the main bundle; absent for a program that is not in a bundle (the
    // command-line report, the tests).
    std::optional<std::string> mainBundleIdentifier() const override {
        @autoreleasepool {
            return utf8(NSBundle.mainBundle.bundleIdentifier);
        }
    }
};

}  // namespace

std::shared_ptr<Workspace> defaultWorkspace() { return std::make_shared<MacWorkspace>(); }

}  // namespace lullwick
