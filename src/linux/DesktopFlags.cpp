#include "linux/LinuxRowMakers.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include "base/Text.h"
#include "linux/LinuxWords.h"

// GNOME's and KDE's inhibit flags, as the tokens of a row's type and in words.
namespace lullwick::linuxdesktop {

namespace words = linuxwords;

namespace {

std::string flagTokens(std::uint32_t flags, std::initializer_list<std::pair<std::uint32_t, std::string_view>> names) {
    std::vector<std::string> tokens;
    std::uint32_t known = 0;
    for (const auto& [bit, name] : names) {
        known |= bit;
        if (flags & bit) tokens.emplace_back(name);
    }
    if (flags & ~known) tokens.push_back("flags-" + std::to_string(flags & ~known));
    return text::join(tokens, ":");
}

struct FlagName {
    std::uint32_t bit;
    std::string_view name;
};

// The named bits in words, then any others as a number; "nothing" when none is set.
std::string flagWords(std::uint32_t flags, std::initializer_list<FlagName> names) {
    std::vector<std::string> pieces;
    std::uint32_t known = 0;
    for (const FlagName& flag : names) {
        known |= flag.bit;
        if (flags & flag.bit) pieces.emplace_back(flag.name);
    }
    if (flags & ~known) pieces.push_back(text::filled(words::kOtherFlags, {{"bits", std::to_string(flags & ~known)}}));
    if (pieces.empty()) return std::string(words::kNoFlags);
    return text::join(pieces, ", ");
}

}  // namespace

std::string gnomeFlagTokens(std::uint32_t flags) {
    return flagTokens(flags, {{1u, "logout"}, {2u, "switch-user"}, {4u, "suspend"}, {8u, "idle"}, {16u, "automount"}});
}

std::string kdeFlagTokens(std::uint32_t flags) {
    return flagTokens(flags, {{1u, "suspend"}, {2u, "power-profile"}, {4u, "screen"}});
}

std::string gnomeFlagWords(std::uint32_t flags) {
    return flagWords(flags, {{kGnomeLogout, words::kFlagLogout},
                             {kGnomeSwitchUser, words::kFlagSwitchUser},
                             {kGnomeSuspend, words::kFlagSuspend},
                             {kGnomeIdle, words::kFlagIdle},
                             {kGnomeAutomount, words::kFlagAutomount}});
}

std::string kdeFlagWords(std::optional<std::uint32_t> flags) {
    // Plasma 5.27 lists none: an inhibition there may hold either.
    if (!flags) return std::string(words::kFlagSuspendOrScreen);
    return flagWords(*flags, {{kKdeSuspend, words::kFlagSuspend},
                              {kKdePowerProfile, words::kFlagPowerProfile},
                              {kKdeScreen, words::kFlagScreen}});
}

}  // namespace lullwick::linuxdesktop
