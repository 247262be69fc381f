#include "linux/LinuxDetailsLines.h"

#include <string>

#include "base/Text.h"

namespace lullwick::linuxdesktop {

LineRuns renderedLinuxLine(std::string_view line) {
    if (line.empty()) return {{" ", "primary", false}};
    if (text::startsWith(line, "WHO ") || text::startsWith(line, "APP ")) {
        return {{std::string(line), "primary", true}};
    }
    const std::string_view trimmed = text::trimWhiteSpace(line);
    if (text::endsWith(trimmed, " delay")) return {{std::string(line), "blue", false}};
    if (text::endsWith(trimmed, " block") || text::endsWith(trimmed, " block-weak")) {
        // Locks on the keys, the lid or shutdown alone block none of the three kinds.
        const bool keysOnly = !text::contains(line, "sleep") && !text::contains(line, "idle");
        return {{std::string(line), keysOnly ? "secondary" : "orange", false}};
    }
    if (text::endsWith(trimmed, " listed.")) {
        return {{std::string(line), "secondary", false}};
    }
    for (std::string_view flag : {"idle", "suspend", "screen"}) {
        if (text::contains(line, flag)) return {{std::string(line), "orange", false}};
    }
    return {{std::string(line), "primary", false}};
}


}  // namespace lullwick::linuxdesktop
