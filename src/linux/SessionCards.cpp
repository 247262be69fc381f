#include "linux/RestartCards.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "base/Text.h"
#include "linux/LinuxRestartWords.h"
#include "linux/RestartLockNames.h"

// The sessions as cards: the apps GNOME will list as busy when logging out, and the
// other users logged in.
namespace lullwick::linuxrestart {

using linuxdesktop::GnomeInhibitor;
using linuxdesktop::LinuxReading;
using linuxdesktop::LogindSession;

namespace {

// GNOME's inhibit flag for logging out, which a restart does first.
constexpr std::uint32_t kGnomeLogoutFlag = 1;

// Login screens and first-start helpers log in as system users of their own; logind
// leaves them out when it asks whether other users are logged in.
constexpr std::array<std::string_view, 5> kGreeterUsers{"gdm", "Debian-gdm", "lightdm", "sddm",
                                                        "gnome-initial-setup"};

}  // namespace

std::vector<RestartFinding> logoutFindings(const LinuxReading& reading) {
    std::vector<const GnomeInhibitor*> busy;
    for (const GnomeInhibitor& inhibitor : reading.gnomeInhibitors) {
        if ((inhibitor.flags & kGnomeLogoutFlag) != 0) busy.push_back(&inhibitor);
    }
    if (busy.empty()) return {};
    std::string detail = words::logoutDetailHead(busy.size());
    for (std::size_t i = 0; i < busy.size(); ++i) {
        if (i > 0) detail += "\n";
        detail += words::kBullet;
        // The application's own name where its desktop entry gives one.
        const auto named = reading.appDisplayNames.find(busy[i]->appId);
        const std::string& app =
            named != reading.appDisplayNames.end() && !named->second.empty() ? named->second : busy[i]->appId;
        detail += app.empty() ? std::string(words::kNoReason) : text::shown(app, 256);
        detail += ": ";
        detail += busy[i]->reason.empty() ? std::string(words::kNoReason) : quoted(text::shown(busy[i]->reason, 512));
    }
    return {RestartFinding::make(RestartSeverity::likely, std::string(words::kLogoutSource),
                                 words::logoutTitle(busy.size()), std::move(detail),
                                 std::string(words::kLogoutAdvice))};
}

std::vector<RestartFinding> sessionFindings(const LinuxReading& reading) {
    std::vector<std::pair<std::string, std::size_t>> users;  // name, sessions; first seen first
    for (const LogindSession& session : reading.sessions) {
        if (session.uid == reading.ownUid) continue;
        if (std::find(kGreeterUsers.begin(), kGreeterUsers.end(), session.user) != kGreeterUsers.end()) continue;
        const std::string name = session.user.empty() ? shownUserName(reading, session.uid) : text::shown(session.user, 256);
        const auto it = std::find_if(users.begin(), users.end(), [&name](const auto& u) { return u.first == name; });
        if (it == users.end()) {
            users.emplace_back(name, 1);
        } else {
            ++it->second;
        }
    }
    if (users.empty()) return {};
    std::string title = users.size() == 1 ? text::filled(words::kSessionsTitleOne, {{"user", users.front().first}})
                                          : std::string(words::kSessionsTitleMany);
    std::string detail(words::kSessionsDetailHead);
    for (std::size_t i = 0; i < users.size(); ++i) {
        if (i > 0) detail += "\n";
        detail += words::kBullet;
        detail += users[i].first;
        detail += words::sessionCountWords(users[i].second);
    }
    return {RestartFinding::make(RestartSeverity::likely, std::string(words::kSessionsSource), std::move(title),
                                 std::move(detail), std::string(words::kSessionsAdvice))};
}


}  // namespace lullwick::linuxrestart
