#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "linux/LinuxRows.h"
#include "model/ProcessInfo.h"

// The rows of each source, made in a file each (logind's locks in LogindRows.cpp, the
// GNOME and KDE lists in DesktopRows.cpp), and what they share: the desktops' flags
// (DesktopFlags.cpp) and a row's title and texts (LinuxRows.cpp).
namespace lullwick::linuxdesktop {

// GNOME's inhibit flags (org.gnome.SessionManager.Inhibit).
constexpr std::uint32_t kGnomeLogout = 1u;
constexpr std::uint32_t kGnomeSwitchUser = 2u;
constexpr std::uint32_t kGnomeSuspend = 4u;
constexpr std::uint32_t kGnomeIdle = 8u;
constexpr std::uint32_t kGnomeAutomount = 16u;
// PowerDevil's inhibition types (org.kde.Solid.PowerManagement.PolicyAgent).
constexpr std::uint32_t kKdeSuspend = 1u;
constexpr std::uint32_t kKdePowerProfile = 2u;
constexpr std::uint32_t kKdeScreen = 4u;

// A desktop's flags as the tokens of a row's type: "suspend:idle".
std::string gnomeFlagTokens(std::uint32_t flags);
std::string kdeFlagTokens(std::uint32_t flags);

bool isBlockMode(std::string_view mode);

// A reason worth showing as a title: not empty and not a placeholder.
bool isTellingReason(std::string_view why);

// Without a catalogue entry: the holder's reason when it reads as a sentence ("Playing
// video"), else who is blocking what, with the reason token kept ("video-playing").
std::string rowTitle(std::string_view name, std::string_view what, std::string_view reason);

// The row of `facts`, with a catalogue entry's texts where there is one; the holder's own
// reason is kept beside the entry's headline.
Assertion makeRow(const std::shared_ptr<KeptText>& text, ClassifiedRow facts, std::string processName,
                  std::optional<std::string> reason, std::optional<ProcessInfo> info);

// The row's sentences after one another; none when there are none.
std::optional<std::string> sentences(std::initializer_list<std::optional<std::string>> pieces);

// Only this session's mirror duplicates the GNOME list read here; another user's
// session mirrors a list this reading never saw.
bool isMirrorRow(const LinuxReading& reading, const LogindInhibitor& row);

// The row of logind's lock `index`; `kdeRunning`: KDE, whose idle handling honours an
// idle lock, keeps the display on for it too.
Assertion logindRow(const std::shared_ptr<KeptText>& text, const LinuxReading& reading, std::size_t index,
                    bool kdeRunning);

Assertion gnomeRow(const std::shared_ptr<KeptText>& text, const LinuxReading& reading, const GnomeInhibitor& row);
Assertion kdeRow(const std::shared_ptr<KeptText>& text, const LinuxReading& reading, const KdeInhibition& row);

// A Plasma 5.27 row that only copies one of logind's block locks.
bool isKdeCopyOfLogind(const LinuxReading& reading, const KdeInhibition& row);

}  // namespace lullwick::linuxdesktop
