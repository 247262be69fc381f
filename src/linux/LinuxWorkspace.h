#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "model/Workspace.h"

namespace lullwick {

// The Linux stand-in for the desktop's list of running applications: the processes of
// one user whose program is that of an installed desktop entry. The roots are
// injectable so that a fake process tree and entry folders can stand in for the real ones.
class LinuxWorkspace final : public Workspace {
public:
    struct Roots {
        std::string procRoot = "/proc";
        // Base data folders, most important first; each one's "applications" folder is read.
        std::vector<std::string> dataDirs;
        // Messages locale such as "de_DE.UTF-8"; empty, "C" or "POSIX" picks the plain Name.
        std::string messagesLocale;
        uid_t uid = 0;
    };

    // /proc, $XDG_DATA_HOME and $XDG_DATA_DIRS (with their defaults), the first of
    // LC_ALL / LC_MESSAGES / LANG that is set, and the real user id.
    static Roots environmentRoots();

    LinuxWorkspace();
    explicit LinuxWorkspace(Roots roots);

    // One entry per matched process, by ascending pid. Never throws: processes that
    // vanish or cannot be read are simply not listed.
    std::vector<WorkspaceApplication> runningApplications() const override;
    std::optional<std::string> mainBundleIdentifier() const override;

    struct DesktopApplication {
        std::string id;                    // desktop-file id without ".desktop"
        std::optional<std::string> name;   // localized Name
        std::vector<std::string> programs; // base names a process of it runs as
    };
    // The visible application entries, in order of precedence (folder, then id).
    std::vector<DesktopApplication> installedApplications() const;

private:
    Roots m_roots;
};

// The program a desktop entry's Exec line starts: the first word once escapes, quotes,
// field codes, leading VAR=value assignments and `env` with its options are handled.
// Absent when there is none or a quote is left open.
std::optional<std::string> desktopExecProgram(std::string_view exec);

}  // namespace lullwick
