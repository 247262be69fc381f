#include "linux/LinuxRowMakers.h"

#include <cstdio>
#include <utility>

#include "base/Text.h"
#include "linux/LinuxCatalog.h"
#include "linux/LinuxWords.h"

// The rows of the desktops' lists: GNOME's session manager and KDE's PowerDevil, each
// filed by its flags (a Plasma 5.27 row by what its list holds).
namespace lullwick::linuxdesktop {

namespace words = linuxwords;

namespace {

// A row's type names what it holds as logind names its own, a colon list of tokens, for
// every source alike: "sleep:idle", "suspend:idle", "screen".
constexpr std::string_view kKdeEitherToken = "suspend-or-screen";  // Plasma 5.27, not told which

std::string appName(const LinuxReading& reading, const std::string& appId) {
    const auto it = reading.appDisplayNames.find(appId);
    if (it != reading.appDisplayNames.end() && !it->second.empty()) return it->second;
    return appId;
}

// What a Plasma 5.27 row, listed without its policy, holds: what HasInhibition says the
// list holds together. That is the row's own where it is the list's only one (a screen
// inhibition there holds suspend off too); else `either` where the list holds both.
std::uint32_t plasma5Policies(const LinuxReading& reading, bool& either) {
    const std::uint32_t held = reading.kdeHeldPolicies.value_or(kKdeSuspend | kKdeScreen) & (kKdeSuspend | kKdeScreen);
    const bool alone = reading.kdeHeldPolicies && reading.kdeInhibitions.size() == 1 &&
                       !isKdeCopyOfLogind(reading, reading.kdeInhibitions.front());
    either = held == (kKdeSuspend | kKdeScreen) && !alone;
    return held;
}

}  // namespace

Assertion gnomeRow(const std::shared_ptr<KeptText>& text, const LinuxReading& reading, const GnomeInhibitor& row) {
    ClassifiedRow facts;
    facts.source = std::string(words::kSourceGnome);
    facts.what = gnomeFlagTokens(row.flags);
    const std::string flagWords = gnomeFlagWords(row.flags);
    if (row.flags & kGnomeIdle) facts.blocks |= {SleepKind::display, SleepKind::idleSystem};
    if (row.flags & kGnomeSuspend) facts.blocks |= {SleepKind::idleSystem, SleepKind::system};
    std::string name = appName(reading, row.appId);
    if (name.empty()) name = words::kAnApplication;
    facts.activity = text::filled(words::kGnomeActivity, {{"flags", flagWords}});
    facts.note = std::string(words::kHeldUnknownGnome);

    const HolderKey key{HolderSource::gnomeSession, row.appId, {}, {}, row.reason, {}};
    std::optional<ProcessInfo> info = LinuxCatalog::info(key);
    // xdg-screensaver's shape: the window's title as app id and reason, for a window.
    if (!info && row.toplevelXid != 0 && row.appId == row.reason) {
        char xid[16];
        std::snprintf(xid, sizeof xid, "0x%x", row.toplevelXid);
        const bool titled = !row.appId.empty() && row.appId != "?";
        if (!titled) name = words::kAWindow;
        info = ProcessInfo{titled ? text::filled(words::kWindowTitle, {{"window", row.appId}})
                                  : std::string(words::kUntitledWindowTitle),
                           text::filled(words::kWindowExplanation, {{"xid", xid}}), std::string(words::kWindowAction)};
    }
    if (!info) facts.title = rowTitle(name, flagWords, row.reason);
    return makeRow(text, std::move(facts), std::move(name), row.reason, std::move(info));
}

Assertion kdeRow(const std::shared_ptr<KeptText>& text, const LinuxReading& reading, const KdeInhibition& row) {
    ClassifiedRow facts;
    facts.source = std::string(words::kSourceKde);
    bool either = false;
    const std::uint32_t flags = row.flags ? *row.flags : plasma5Policies(reading, either);
    facts.what = either ? std::string(kKdeEitherToken) : kdeFlagTokens(flags);
    const std::string flagWords = either ? std::string(words::kFlagSuspendOrScreen) : kdeFlagWords(flags);
    if (row.active && row.allowed) {
        if (flags & kKdeScreen) facts.blocks.add(SleepKind::display);
        if (flags & kKdeSuspend) facts.blocks.add(SleepKind::idleSystem);
        if (either) facts.note = std::string(words::kKdeEitherNote);
        if (!row.flags && flags == 0) facts.note = std::string(words::kKdeNeitherNote);
    } else if (!row.allowed) {
        facts.note = std::string(words::kKdeSuppressedNote);
    } else {
        facts.note = std::string(words::kKdeInactiveNote);
    }
    facts.note = sentences({facts.note, std::string(words::kHeldUnknownKde)});
    std::string name = appName(reading, row.app);
    if (name.empty()) name = words::kAnApplication;
    facts.activity = text::filled(words::kKdeActivity, {{"flags", flagWords}});

    const HolderKey key{HolderSource::kdePowerDevil, row.app, {}, {}, row.reason, {}};
    std::optional<ProcessInfo> info = LinuxCatalog::info(key);
    if (!info) facts.title = rowTitle(name, flagWords, row.reason);
    return makeRow(text, std::move(facts), std::move(name), row.reason, std::move(info));
}

bool isKdeCopyOfLogind(const LinuxReading& reading, const KdeInhibition& row) {
    if (reading.kdeShape != KdeShape::plasma5) return false;
    for (const LogindInhibitor& lock : reading.logindInhibitors) {
        if (isBlockMode(lock.mode) && lock.who == row.app && lock.why == row.reason) return true;
    }
    return false;
}

}  // namespace lullwick::linuxdesktop
