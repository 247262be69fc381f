#pragma once
// PLACEHOLDER until the catalogue lands (not to be submitted as is).
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "assertions/ProcessCatalog.h"
namespace lullwick::linuxdesktop {
enum class HolderSource { logind, gnomeSession, kdePowerDevil };
struct HolderKey {
    HolderSource source = HolderSource::logind;
    std::string_view appId;
    std::string_view who;
    std::string_view comm;
    std::string_view reason;
    std::string_view what;
};
namespace LinuxCatalog {
inline std::optional<ProcessInfo> info(const HolderKey&) { return std::nullopt; }
}
}
