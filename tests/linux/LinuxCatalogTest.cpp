/*
 * Looks up holders of locks in LinuxCatalog and checks which entry explains each of them. One
 * table pairs a holder, as logind, GNOME or KDE would list it, with the key of the entry it must
 * find, or with none. The parameterized test runs LinuxCatalog::info on each row, and the
 * reachability test reads the same table to see that every entry has a row. The remaining tests
 * look at the texts: the exact words of some headlines, the advice given, and rules of wording
 * that hold for all entries. A new entry thus needs a row here as well as texts that keep those
 * rules.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "linux/LinuxCatalog.h"
#include "linux/RecordWords.h"
#include "base/Text.h"

namespace lullwick::linuxdesktop {
namespace {

using S = HolderSource;

// A row with nullptr is as important as one with a key: it shows where matching must stop. Many of
// those rows differ from a matching one by a single letter or by one missing part, such as
// "systemd-inhibi" for "systemd-inhibit".
struct Case {
    const char* name;
    HolderKey key;
    const char* expected;  // entry key, or nullptr for no match
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failing row would be printed as raw bytes instead of its name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// All four parameters have the same type, so two given in the wrong order still compile; keep to
// who, comm, why, what. The app id stays empty for logind. What is held can choose the entry: for
// systemd-inhibit, "idle:sleep:shutdown" leads to systemd-inhibit-sleep-shutdown, "idle" to
// systemd-inhibit-idle, and key or lid locks alone to the plain systemd-inhibit.
HolderKey logind(std::string_view who, std::string_view comm, std::string_view why,
                 std::string_view what) {
    return {S::logind, {}, who, comm, why, what};
}
// GNOME gives only an id and a reason, and the id may be a name, a desktop id or a path. Both
// parts count: "Playing video" from /usr/share/code/code finds electron-video, but from the bare
// name chromiumx it finds nothing. An app with an entry of its own goes before the general ones,
// so Spotify's path with "Playing audio" gives spotify and not electron-audio.
HolderKey gnome(std::string_view appId, std::string_view reason) {
    return {S::gnomeSession, appId, {}, {}, reason, {}};
}
// Differs from the GNOME key only in its source, which can matter to a match: "user session
// inhibited" is known as a reason from logind but must find nothing when it comes from GNOME's own
// list.
HolderKey kde(std::string_view app, std::string_view reason) {
    return {S::kdePowerDevil, app, {}, {}, reason, {}};
}

// Rows as the real services list them (who, comm, why, what for logind; app id and
// reason for GNOME and KDE), plus the near misses that must find nothing.
const std::vector<Case> kCases = {
        // The system's own helpers.
        {"NetworkManager", logind("NetworkManager", "NetworkManager", "NetworkManager needs to turn off networks", "sleep"), "networkmanager"},
        {"NetworkManager by comm alone", logind("", "NetworkManager", "", "sleep"), "networkmanager"},
        {"ModemManager", logind("ModemManager", "ModemManager", "ModemManager needs to reset devices", "sleep"), "modemmanager"},
        {"UPower", logind("UPower", "upowerd", "Pause device polling", "sleep"), "upower"},
        // As the recorder takes it: its words and the catalogue's must not drift apart.
        {"Lullwick's history", logind(recordwords::kDelayWho, "lullwick-report", recordwords::kDelayWhy, "sleep"),
         "lullwick-record"},
        {"GNOME Shell screen lock", logind("GNOME Shell", "gnome-shell", "GNOME needs to lock the screen", "sleep"), "gnome-screen-lock"},
        {"gsd-power screen lock", logind("alice", "gsd-power", "GNOME needs to lock the screen", "sleep"), "gnome-screen-lock"},
        {"gsd-power lid", logind("alice", "gsd-power", "External monitor attached or configuration changed recently", "handle-lid-switch"), "gnome-lid-switch"},
        {"gsd-media-keys", logind("alice", "gsd-media-keys", "GNOME handling keypresses", "handle-power-key:handle-suspend-key:handle-hibernate-key"), "gnome-media-keys"},
        {"PowerDevil", logind("PowerDevil", "org_kde_powerde", "KDE handles power events", "handle-power-key:handle-suspend-key:handle-hibernate-key:handle-lid-switch"), "powerdevil"},
        {"KDE screen locker by reason", logind("compositor", "kwin_wayland", "Ensuring that the screen gets locked before going to sleep", "sleep"), "kde-screen-locker"},
        {"KDE screen locker by who prefix", logind("Screen Locker Backend", "kscreenlocker_g", "Sperrt den Bildschirm", "sleep"), "kde-screen-locker-by-name"},
        {"Xfce power manager", logind("xfce4-power-manager", "xfce4-power-man", "xfce4-power-manager handles these events", "handle-power-key:handle-suspend-key:handle-hibernate-key"), "xfce4-power-manager"},
        {"MATE power manager", logind("mate-power-manager", "mate-power-manager", "", "handle-power-key:handle-suspend-key:handle-lid-switch"), "mate-power-manager"},
        {"Cinnamon media keys", logind("alice", "csd-media-keys", "Cinnamon handling keypresses", "handle-power-key:handle-suspend-key"), "cinnamon-power-keys"},
        {"Xfce screensaver", logind("xfce4-screensaver", "xfce4-screensav", "Locking screen before sleep", "sleep"), "xfce4-screensaver"},
        {"gnome-session's mirror row", logind("alice", "gnome-session-b", "user session inhibited", "sleep"), "gnome-session-mirror"},
        {"mirror reason from GNOME's own list", gnome("org.example.App", "user session inhibited"), nullptr},
        // Updates and shutdown.
        {"unattended-upgrades", logind("Unattended Upgrades Shutdown", "unattended-upgr", "Stop ongoing upgrades or perform upgrades before shutdown", "shutdown"), "unattended-upgrades"},
        {"APT", logind("APT", "apt-get", "APT is installing or removing packages", "shutdown:sleep"), "apt"},
        {"PackageKit", logind("Package Updater", "packagekitd", "Package Update in Progress", "shutdown:idle"), "packagekit"},
        {"PackageKit by comm", logind("", "packagekitd", "Package Update in Progress", "shutdown:idle"), "packagekit"},
        {"RPM", logind("RPM", "dnf", "Transaction running", "idle:sleep:shutdown"), "rpm"},
        {"fwupd", logind("fwupd", "fwupd", "Firmware Update in Progress", "shutdown:sleep"), "fwupd"},
        {"libvirt", logind("Libvirt", "libvirtd", "Virtual machines need to be saved", "shutdown"), "libvirt"},
        {"libvirt translated, by comm", logind("Libvirt", "virtqemud", "Les machines virtuelles doivent être sauvegardées", "shutdown"), "libvirt"},
        // systemd-inhibit: the headline follows what is held.
        {"systemd-inhibit default what", logind("sleep 1000", "systemd-inhibit", "Unknown reason", "idle:sleep:shutdown"), "systemd-inhibit-sleep-shutdown"},
        {"systemd-inhibit shutdown", logind("rsync -a /home /mnt/backup", "systemd-inhibit", "Backup", "shutdown"), "systemd-inhibit-shutdown"},
        {"systemd-inhibit sleep", logind("make -j8", "systemd-inhibit", "Unknown reason", "sleep"), "systemd-inhibit-sleep"},
        {"systemd-inhibit idle", logind("mpv film.mkv", "systemd-inhibit", "Unknown reason", "idle"), "systemd-inhibit-idle"},
        {"systemd-inhibit a key only", logind("watch echo", "systemd-inhibit", "Unknown reason", "handle-lid-switch:handle-suspend-key"), "systemd-inhibit"},
        // Firefox.
        {"Firefox video", gnome("firefox", "video-playing"), "firefox-video"},
        {"Firefox in mixed case on KDE", kde("Firefox", "video-playing"), "firefox-video"},
        {"Firefox ESR video", gnome("firefox-esr", "video-playing"), "firefox-video"},
        {"Flatpak Firefox audio", gnome("org.mozilla.firefox", "audio-playing"), "firefox-audio"},
        {"Firefox with a readable reason", kde("firefox", "Playing audio"), "firefox-audio"},
        {"Firefox screen wake lock", gnome("firefox", "screen"), "firefox-screen"},
        {"Firefox other topic", gnome("firefox", "autoscroll"), "firefox"},
        // Chromium-based browsers give their executable path.
        {"Chromium video", gnome("/usr/lib/chromium/chromium", "Playing video"), "chromium-video"},
        {"Chromium's newer video reason", gnome("/opt/brave.com/brave/brave", "Video Wake Lock"), "chromium-video"},
        {"Chrome audio", gnome("/opt/google/chrome/chrome", "Playing audio"), "chromium-audio"},
        {"Chrome by name in mixed case", gnome("Google-Chrome", "playing audio"), "chromium-audio"},
        {"Chrome WebRTC", gnome("/usr/bin/google-chrome-stable", "WebRTC has active PeerConnections"), "chromium-webrtc"},
        {"Edge other reason", gnome("/opt/microsoft/msedge/msedge", "Capturing"), "chromium"},
        {"Vivaldi bare name", gnome("vivaldi-bin", "Playing video"), "chromium-video"},
        // Apps built on Chromium or Electron.
        {"Spotify", gnome("/usr/share/spotify/spotify", "Playing audio"), "spotify"},
        {"Discord call", gnome("/usr/share/discord/Discord", "WebRTC has active PeerConnections"), "discord"},
        {"Teams", gnome("/usr/share/teams/teams", "Playing video"), "teams"},
        {"Zoom", gnome("/opt/zoom/zoom", "Meeting"), "zoom"},
        {"VS Code video", gnome("/usr/share/code/code", "Playing video"), "electron-video"},
        {"Slack audio", gnome("/usr/lib/slack/slack", "Playing audio"), "electron-audio"},
        {"Signal call", gnome("/opt/Signal/signal-desktop", "WebRTC has active PeerConnections"), "electron-webrtc"},
        // Media players and the like.
        {"VLC", gnome("vlc", "Playing some media."), "vlc"},
        {"VLC translated, Flatpak id", gnome("org.videolan.VLC", "Lecture d’un média."), "vlc"},
        {"VLC on KDE", kde("VLC", "Playing some media."), "vlc"},
        {"mpv", gnome("mpv", "Playing"), "mpv"},
        {"Celluloid", gnome("io.github.celluloid_player.Celluloid", "Playing"), "celluloid"},
        {"Totem", gnome("org.gnome.Totem", "Playing a video"), "totem"},
        {"Kodi", gnome("kodi", "Playing"), "kodi"},
        {"OBS through the portal", gnome("", "OBS Video/audio"), "obs"},
        {"Transmission", gnome("Transmission BitTorrent Client", "BitTorrent Activity"), "transmission"},
        // Steam and SDL.
        {"Steam's leftover", gnome("My SDL application", "Playing a game"), "sdl-unnamed"},
        {"named SDL game", gnome("hollow_knight", "Playing a game"), "sdl-game"},
        // Keep-awake switches.
        {"Caffeine extension", gnome("user", "Inhibit by Caffeine"), "gnome-caffeine"},
        {"Caffeine for a full-screen app", gnome("org.gnome.Totem", "Inhibit by Caffeine"), "gnome-caffeine"},
        {"Caffeine extension, newer id", gnome("caffeine-gnome-extension", "Inhibit by Caffeine"), "gnome-caffeine"},
        {"Inhibit Suspend extension", gnome("user", "Inhibit by Inhibit Suspend Extension"), "gnome-extension"},
        {"Caffeine tray app", gnome("net.launchpad.caffeine", "User has requested that Caffeine disable the screen saver"), "caffeine-indicator"},
        {"Plasma battery applet", kde("plasmashell", "The battery applet has enabled system-wide inhibition"), "kde-battery-applet"},
        {"Cinnamon inhibit applet", gnome("inhibit@cinnamon.org", "prevent idle functions like screen blanking and dimming"), "cinnamon-inhibit-applet"},
        {"GNOME Software", gnome("org.gnome.Software", "Installing updates"), "gnome-software"},

        // Near misses: nothing.
        {"empty key", HolderKey{}, nullptr},
        {"Chromium's reason without a holder", gnome("", "Playing video"), nullptr},
        {"WebRTC without a holder", gnome("", "WebRTC has active PeerConnections"), nullptr},
        {"Chromium's reason from a non-path unknown app", gnome("chromiumx", "Playing video"), nullptr},
        {"Firefox's topic without Firefox", gnome("", "video-playing"), nullptr},
        {"Firefox's topic from another app", gnome("org.example.Player", "video-playing"), nullptr},
        {"unknown app, unknown reason", gnome("org.example.Editor", "Saving"), nullptr},
        {"a path alone, no Chromium reason", gnome("/usr/bin/someplayer", "Playing"), nullptr},
        {"who must be whole", logind("NetworkManagerX", "nm-helper", "", "sleep"), nullptr},
        {"comm must be whole", logind("sleep 1000", "systemd-inhibi", "Unknown reason", "sleep"), nullptr},
        {"reason must be whole", logind("alice", "gsd-power", "GNOME needs to lock the screen now", "sleep"), nullptr},
        {"reason prefix is not enough the other way", gnome("user", "Inhibit by"), nullptr},
        {"app id must be whole", gnome("/usr/bin/firefox-nightly-wrapper", "video-playing"), nullptr},
        {"unknown logind holder", logind("backup-tool", "backup-tool", "Backing up", "shutdown"), nullptr},
};

// Holds no state; it exists so that each row runs as a test of its own, and one failing row
// neither hides nor stops the others.
class LinuxCatalogMatch : public ::testing::TestWithParam<Case> {};

// Returns a pointer into the catalogue's own list, so the loop has to bind by reference; a copy
// would be gone on return. The pointer stays good because entries() hands out the same list on
// each call, which a later test checks. Null means that no entry has this key.
const LinuxCatalog::Entry* entryNamed(const std::string& key) {
    for (const auto& entry : LinuxCatalog::entries()) {
        if (entry.key == key) return &entry;
    }
    return nullptr;
}

TEST_P(LinuxCatalogMatch, FindsTheExpectedEntry) {
    const Case& c = GetParam();
    const std::optional<ProcessInfo> found = LinuxCatalog::info(c.key);
    // For a near miss the test ends here, since there is no entry to compare with.
    if (!c.expected) {
        // The text after the check is evaluated only when the check fails, that is, when something
        // was found, so headline is never read from an empty result.
        EXPECT_FALSE(found.has_value()) << "matched: " << found->headline;
        return;
    }
    const LinuxCatalog::Entry* entry = entryNamed(c.expected);
    // Catches a key in the table that is misspelt or was renamed in the catalogue, before the
    // pointer is used.
    ASSERT_NE(entry, nullptr) << "no entry " << c.expected;
    ASSERT_TRUE(found.has_value());
    // The lookup returns the info without the entry's key, so the entry is recognised by comparing
    // the whole info.
    EXPECT_EQ(*found, entry->info) << "got: " << found->headline;
}

// The last argument names each test from its row. The row called "NetworkManager by comm alone" is
// second, so it becomes NetworkManager_by_comm_alone_1.
INSTANTIATE_TEST_SUITE_P(RealRows, LinuxCatalogMatch, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (char ch : std::string(info.param.name)) {
                                 // GoogleTest accepts only letters, digits and underscores here,
                                 // so whatever else occurs becomes an underscore. The cast is
                                 // needed because isalnum is undefined for negative values, which
                                 // a plain char can have.
                                 name += (std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_');
                             }
                             // The index keeps names apart that become equal once their
                             // punctuation is replaced; GoogleTest refuses duplicates.
                             return name + "_" + std::to_string(info.index);
                         });

// Each entry is found by some real row: none is hidden behind an earlier, broader one.
TEST(LinuxCatalogTest, EveryEntryIsReachable) {
    std::set<std::string> expected;
    for (const Case& c : kCases) {
        // Near misses are left out; a std::string must not be built from a null pointer.
        if (c.expected) expected.insert(c.expected);
    }
    // This only compares keys. That a row really finds the entry it names is shown by the
    // parameterized test, so the two prove reachability together.
    for (const auto& entry : LinuxCatalog::entries()) {
        EXPECT_TRUE(expected.count(entry.key)) << entry.key << " has no case that finds it";
    }
}

// The words are spelt out here because the table compares the catalogue with itself and would
// accept any headline.
TEST(LinuxCatalogTest, HeadlinesSayWhatIsHappening) {
    const auto headline = [](const HolderKey& key) {
        const auto found = LinuxCatalog::info(key);
        // A lookup that finds nothing turns into "(none)", which gives a readable failure instead
        // of a read from an empty result.
        return found ? found->headline : std::string("(none)");
    };
    EXPECT_EQ(headline(gnome("firefox", "video-playing")), "Firefox is playing a video");
    // Chromium and Chrome share the neutral "A web browser", while Firefox is named, so the
    // headline follows the kind of entry and not the path of the program.
    EXPECT_EQ(headline(gnome("/usr/lib/chromium/chromium", "Playing video")),
              "A web browser is playing a video");
    EXPECT_EQ(headline(gnome("/opt/google/chrome/chrome", "Playing audio")),
              "A web browser is playing audio");
    EXPECT_EQ(headline(gnome("/opt/google/chrome/chrome", "WebRTC has active PeerConnections")),
              "A web browser is in a call");
    EXPECT_EQ(headline(gnome("vlc", "Playing some media.")), "VLC is playing media");
    EXPECT_EQ(headline(logind("Package Updater", "packagekitd", "Package Update in Progress",
                              "shutdown:idle")),
              "A package update is in progress");
    // The apostrophe in the expected text is the typographic one; a straight one would not compare
    // equal.
    EXPECT_EQ(headline(logind("alice", "gsd-power",
                              "External monitor attached or configuration changed recently",
                              "handle-lid-switch")),
              "Closing the lid won’t put the computer to sleep");
}

// A key passed to the helper below must match an entry, because the result of the lookup is read
// without a check. An entry without advice gives an empty optional, which is what the first two
// checks expect.
TEST(LinuxCatalogTest, ActionsWhereSomethingCanBeDone) {
    // Expected helpers need nothing from the user; what must not be interrupted says so.
    const auto action = [](const HolderKey& key) { return LinuxCatalog::info(key)->callToAction; };
    EXPECT_FALSE(action(logind("NetworkManager", "NetworkManager",
                               "NetworkManager needs to turn off networks", "sleep")));
    // Only one of the three keys from the table's row is held here, so the entry must be found
    // without the full list.
    EXPECT_FALSE(action(logind("alice", "gsd-media-keys", "GNOME handling keypresses",
                               "handle-power-key")));
    // Stopping either of these halfway can leave the system broken, so both must carry the same
    // warning.
    for (const HolderKey& key : {logind("Package Updater", "packagekitd",
                                        "Package Update in Progress", "shutdown:idle"),
                                 logind("fwupd", "fwupd", "Firmware Update in Progress",
                                        "shutdown:sleep")}) {
        const auto text = action(key);
        // Stops before the text is read, as the entry may have no advice.
        ASSERT_TRUE(text.has_value());
        // The warning has to come first, ahead of whatever else the advice says; finding it
        // somewhere inside would not do.
        EXPECT_TRUE(text::startsWith(*text, "Never interrupt it")) << *text;
    }
    // This is the name SDL gives a program that sets none, so the advice has to lead the user to
    // Steam.
    const auto steam = action(gnome("My SDL application", "Playing a game"));
    ASSERT_TRUE(steam.has_value());
    EXPECT_TRUE(text::contains(*steam, "quit Steam")) << *steam;
    // The reason is left empty, so the holder must be known by its who or comm alone, whatever
    // language the reason is in.
    const auto upgrades = LinuxCatalog::info(logind("Unattended Upgrades Shutdown",
                                                    "unattended-upgr", "", "shutdown"));
    ASSERT_TRUE(upgrades.has_value());
    EXPECT_TRUE(text::contains(upgrades->explanation, "30 minutes"));
}

TEST(LinuxCatalogTest, EntriesHaveUniqueKeysAndLinuxTexts) {
    const auto& entries = LinuxCatalog::entries();
    ASSERT_FALSE(entries.empty());
    // Compares addresses, not contents: both calls must return the very same list. Pointers into
    // it, such as those from entryNamed, depend on that.
    EXPECT_EQ(&entries, &LinuxCatalog::entries()) << "built once";

    // Words of the other platform's catalogue, and straight quotes where the texts use
    // typographic ones.
    const std::regex macWords(R"(\bMac\b|macOS|Activity Monitor|System Settings|Finder|Terminal\.app)");
    std::set<std::string> keys;
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.key);
        // insert tells whether the key was new, so the second of two equal keys fails here under
        // its own name.
        EXPECT_TRUE(keys.insert(entry.key).second) << "duplicate key";
        EXPECT_FALSE(entry.key.empty());
        // A key must equal its lowercase form, which rules out two keys that differ only in case.
        EXPECT_EQ(text::lowercased(entry.key), entry.key);
        EXPECT_FALSE(entry.info.headline.empty());
        EXPECT_FALSE(entry.info.explanation.empty());
        // Gathers the texts a user may see, so that the rules in the loop below cover the advice
        // too where there is some.
        std::vector<std::string> texts{entry.info.headline, entry.info.explanation};
        if (entry.info.callToAction) {
            // Having no advice is expressed by leaving the field out, so a present but empty text
            // is not allowed.
            EXPECT_FALSE(entry.info.callToAction->empty());
            texts.push_back(*entry.info.callToAction);
        }
        for (const std::string& t : texts) {
            // The typographic quotes take several bytes each, so a text that was cut or saved in
            // another encoding would show up here.
            EXPECT_TRUE(text::isValidUtf8(t));
            // The search minds case and word limits: "Mac" counts only as a whole word, which is
            // why macOS is listed separately.
            EXPECT_FALSE(std::regex_search(t, macWords)) << t;
            // Searching byte by byte is enough: in UTF-8 the bytes of a typographic quote never
            // equal those of a straight one, so ’ does not trip this check.
            EXPECT_EQ(t.find('\''), std::string::npos) << t;
            EXPECT_EQ(t.find('"'), std::string::npos) << t;
        }
    }
}

}  // namespace
}  // namespace lullwick::linuxdesktop
