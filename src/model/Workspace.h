#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Types.h"

namespace lullwick {

// How the desktop treats a running application: "regular" ones have a window and
// appear in the task switcher; agents and background helpers do not.
enum class ActivationPolicy { regular, accessory, prohibited };

struct WorkspaceApplication {
    std::optional<std::string> localizedName;
    std::optional<std::string> bundleIdentifier;
    Pid pid = 0;
    ActivationPolicy activationPolicy = ActivationPolicy::prohibited;

    bool operator==(const WorkspaceApplication&) const = default;
};

// The desktop's list of running applications and this program's own identity.
class Workspace {
public:
    virtual ~Workspace() = default;
    virtual std::vector<WorkspaceApplication> runningApplications() const = 0;
    // The identifier this program runs under (absent when it has none).
    virtual std::optional<std::string> mainBundleIdentifier() const = 0;
};

// This program's identifier: its bundle identifier on macOS, the id of its desktop
// entry on Linux.
inline constexpr const char* kLullwickBundleIdentifier = "app.lullwick.Lullwick";

// The running system's workspace. On macOS, NSWorkspace (src/mac). On Linux, a
// stand-in (src/linux): the current user's processes that belong to an installed
// desktop application (Type=Application, not NoDisplay or Hidden), named by the entry's
// localized Name, with the desktop-entry id as the bundle identifier.
std::shared_ptr<Workspace> defaultWorkspace();

}  // namespace lullwick
