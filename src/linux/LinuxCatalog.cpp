#include "linux/LinuxCatalog.h"

#include <cstdio>
#include <cstdlib>
#include <set>

#include "base/Text.h"

namespace lullwick::linuxdesktop::LinuxCatalog {

namespace {

using Names = std::vector<std::string_view>;

// One entry as written: names in their natural case (lower-cased when the table is
// built), texts exactly as shown. Unless a comment says otherwise, each name and reason
// is the one the program itself sends; "best reading" marks those inferred from how the
// program asks (its toolkit's app id, its package's executable name) rather than seen.
struct Row {
    const char* key = "";
    Names appIds = {};
    bool anyPathAppId = false;
    Names whos = {};
    Names whoPrefixes = {};
    Names comms = {};
    Names reasons = {};
    Names reasonPrefixes = {};
    Names whatHas = {};
    std::optional<HolderSource> source = std::nullopt;
    const char* headline = "";
    const char* explanation = "";
    const char* callToAction = nullptr;  // none: nothing needs doing
    // The desktop's own power manager taking the power keys (and the lid) so it can act
    // on them itself: it still suspends when they are pressed.
    bool desktopKeyHandler = false;
};

// Chromium's wake-lock descriptions: "Playing video" from older releases, "Video Wake
// Lock" from newer ones, both for a playing video.
const Names kChromiumVideo = {"Playing video", "Video Wake Lock"};
const Names kChromiumAudio = {"Playing audio"};
const Names kChromiumWebRtc = {"WebRTC has active PeerConnections"};

// Chromium-based browsers, by the last component of the executable path they give as
// app id (or the bare name when started that way).
const Names kChromiumBrowsers = {"chromium",       "chromium-browser", "chrome",
                                 "google-chrome",  "google-chrome-stable",
                                 "brave",          "brave-browser",    "msedge",
                                 "microsoft-edge", "vivaldi",          "vivaldi-bin",
                                 "opera"};

// Firefox names itself by its program name; a Flatpak Firefox arrives by its app id.
const Names kFirefox = {"firefox", "firefox-esr", "firefox-bin", "org.mozilla.firefox"};

std::vector<Row> rows() {
    return {
            // --- The system's own helpers: delay locks and key handling, not blockers.
            {.key = "networkmanager",
             .whos = {"NetworkManager"},
             .comms = {"NetworkManager"},
             .headline = "NetworkManager turns off networks before sleep",
             .explanation = "NetworkManager holds a short delay lock so it can take network connections down cleanly when the computer goes to sleep. It doesn’t keep the computer awake."},
            {.key = "modemmanager",
             .whos = {"ModemManager"},
             .comms = {"ModemManager"},
             .headline = "ModemManager resets modems before sleep",
             .explanation = "ModemManager holds a short delay lock so it can reset mobile-broadband modems when the computer goes to sleep. It doesn’t keep the computer awake."},
            {.key = "upower",
             .whos = {"UPower"},
             .comms = {"upowerd"},
             .headline = "UPower pauses device polling before sleep",
             .explanation = "UPower, the service that reports batteries and power supplies, holds a short delay lock so it can stop polling devices when the computer goes to sleep. It doesn’t keep the computer awake."},
            // Lullwick's own history service, just before sleep (linux/RecordWords.h names it so).
            {.key = "lullwick-record",
             .whos = {"Lullwick"},
             .reasons = {"Recording what is held before sleep"},
             .whatHas = {"sleep"},
             .headline = "Lullwick writes its history before sleep",
             .explanation = "Lullwick’s history service holds a short delay lock so it can write what holds sleep off to the journal just before the computer sleeps; it lets go within a fraction of a second. It doesn’t keep the computer awake."},
            {.key = "gnome-screen-lock",
             .reasons = {"GNOME needs to lock the screen"},
             .headline = "GNOME locks the screen before sleep",
             .explanation = "GNOME Shell (or its power plugin, “gsd-power”) holds a short delay lock so the screen is locked before the computer sleeps. It doesn’t keep the computer awake."},
            {.key = "gnome-lid-switch",
             .reasons = {"External monitor attached or configuration changed recently"},
             .headline = "Closing the lid won’t put the computer to sleep",
             .explanation = "GNOME’s power plugin (“gsd-power”) blocks the lid switch while an external monitor is attached, and for a short while after the display setup changes, so you can keep working on the other screen with the lid closed.",
             .callToAction = "Unplug the external monitor if you want closing the lid to suspend the computer; after a display change the block lifts on its own."},
            {.key = "gnome-media-keys",
             .reasons = {"GNOME handling keypresses"},
             .headline = "GNOME handles the power and suspend keys",
             .explanation = "GNOME’s media-keys plugin (“gsd-media-keys”) takes over the power, suspend and hibernate keys so it can act on them as set in GNOME Settings → Power. It doesn’t keep the computer awake.",
             .desktopKeyHandler = true},
            {.key = "powerdevil",
             .reasons = {"KDE handles power events"},
             .headline = "KDE handles the power keys and the lid",
             .explanation = "PowerDevil, KDE’s power manager, takes over the power, suspend and hibernate keys and the lid switch so it can act on them as set in KDE’s Power Management settings. It doesn’t keep the computer awake.",
             .desktopKeyHandler = true},
            // MATE's and Cinnamon's power managers do the same, by their daemons' names.
            {.key = "mate-power-manager",
             .whos = {"mate-power-manager"},
             .comms = {"mate-power-manager", "mate-power-mana"},
             .headline = "MATE handles the power keys and the lid",
             .explanation = "The MATE power manager takes over the power and suspend keys and the lid switch so it can act on them as set in its own settings. It doesn’t keep the computer awake.",
             .desktopKeyHandler = true},
            {.key = "cinnamon-power-keys",
             .comms = {"csd-media-keys", "csd-power"},
             .headline = "Cinnamon handles the power keys and the lid",
             .explanation = "Cinnamon’s settings daemon takes over the power and suspend keys (and, if set, the lid switch) so it can act on them as set in Cinnamon’s Power Management settings. It doesn’t keep the computer awake.",
             .desktopKeyHandler = true},
            {.key = "kde-screen-locker",
             .reasons = {"Ensuring that the screen gets locked before going to sleep"},
             .headline = "KDE locks the screen before sleep",
             .explanation = "KDE’s screen locker holds a short delay lock so the screen is locked before the computer sleeps. It doesn’t keep the computer awake."},
            // Its who is "Screen Locker" or "Screen Locker Backend" (newer KWin says
            // "compositor"); older releases translate the reason.
            {.key = "kde-screen-locker-by-name",
             .whoPrefixes = {"Screen Locker"},
             .headline = "KDE locks the screen before sleep",
             .explanation = "KDE’s screen locker holds a short delay lock so the screen is locked before the computer sleeps. It doesn’t keep the computer awake."},
            {.key = "xfce4-power-manager",
             .whos = {"xfce4-power-manager"},
             .reasons = {"xfce4-power-manager handles these events"},
             .headline = "Xfce handles the power keys",
             .explanation = "The Xfce power manager takes over the power, suspend and hibernate keys (and, if set, the lid switch) so it can act on them as set in its own settings. It doesn’t keep the computer awake.",
             .desktopKeyHandler = true},
            {.key = "xfce4-screensaver",
             .reasons = {"Locking screen before sleep"},
             .headline = "Xfce locks the screen before sleep",
             .explanation = "The Xfce screensaver holds a short delay lock so the screen is locked before the computer sleeps. It doesn’t keep the computer awake."},
            {.key = "gnome-session-mirror",
             .reasons = {"user session inhibited"},
             .source = HolderSource::logind,
             .headline = "GNOME is holding sleep off for an application",
             .explanation = "gnome-session copies its own list of inhibitors into this one system lock, named after your user. The applications that asked are in GNOME’s own list.",
             .callToAction = "Look at the GNOME entries for the application that asked, and pause or quit it."},

            // --- Updates and shutdown.
            {.key = "unattended-upgrades",
             .whos = {"Unattended Upgrades Shutdown"},
             .comms = {"unattended-upgr"},
             .headline = "Unattended upgrades stands by for shutdown",
             .explanation = "“unattended-upgrade-shutdown” holds this delay lock for as long as its service runs, whether or not an upgrade is under way: if one is running when the computer shuts down, it waits for it to finish (and, where set up, installs waiting upgrades then), for up to 30 minutes. The lock alone doesn’t mean an upgrade is running.",
             .callToAction = "Nothing to do. Before you shut down, “/var/log/unattended-upgrades/unattended-upgrades.log” shows whether an upgrade is running; don’t cut the power while packages are being installed."},
            {.key = "apt",
             .whos = {"APT"},
             .reasons = {"APT is installing or removing packages"},
             .headline = "APT is installing or removing packages",
             .explanation = "APT holds this lock while “dpkg” installs or removes packages — from a terminal, the software centre or unattended upgrades — so the system isn’t shut down halfway through.",
             .callToAction = "Let it finish. Interrupting a package installation can leave the system unable to start."},
            {.key = "packagekit",
             .whos = {"Package Updater"},
             .comms = {"packagekitd"},
             .reasons = {"Package Update in Progress"},
             .headline = "A package update is in progress",
             .explanation = "PackageKit, the service behind GNOME Software and KDE Discover, is installing or updating packages and blocks shutdown and idle sleep until it’s done.",
             .callToAction = "Never interrupt it: let the update finish before you shut down or restart."},
            {.key = "rpm",
             .whos = {"RPM"},
             .reasons = {"Transaction running"},
             .headline = "RPM is installing or removing packages",
             .explanation = "RPM holds this lock for each package transaction (from “dnf”, “zypper” or the software centre) so the system isn’t shut down or put to sleep halfway through.",
             .callToAction = "Never interrupt it: let the transaction finish."},
            {.key = "fwupd",
             .reasons = {"Firmware Update in Progress"},
             .headline = "A firmware update is in progress",
             .explanation = "“fwupd” is writing new firmware to a device and blocks shutdown and sleep until it’s done.",
             .callToAction = "Never interrupt it: keep the computer on (and plugged in) until the update finishes."},
            // Its who and why are translated, so the daemon's comm names it too.
            {.key = "libvirt",
             .whos = {"Libvirt"},
             .comms = {"libvirtd", "virtqemud"},
             .headline = "Libvirt will save virtual machines before shutdown",
             .explanation = "The libvirt daemon holds a delay lock while virtual machines are running, so it can save or shut them down before the computer shuts down.",
             .callToAction = "Shut down or save your virtual machines first (“virsh list” shows them) to make shutdown quicker."},

            // --- systemd-inhibit wrapping a command: who is the command line, why often
            // "Unknown reason", so only the wrapper's comm names it. What it holds decides
            // the headline; the plain form last.
            {.key = "systemd-inhibit-sleep-shutdown",
             .comms = {"systemd-inhibit"},
             .whatHas = {"sleep", "shutdown"},
             .headline = "A command run with systemd-inhibit is holding off sleep and shutdown",
             .explanation = "Someone (or a script) ran a command through “systemd-inhibit”, which holds a lock for as long as that command runs.",
             .callToAction = "Let the command finish, or stop it in the terminal or service that started it; the lock goes with it."},
            {.key = "systemd-inhibit-shutdown",
             .comms = {"systemd-inhibit"},
             .whatHas = {"shutdown"},
             .headline = "A command run with systemd-inhibit is holding off shutdown",
             .explanation = "Someone (or a script) ran a command through “systemd-inhibit”, which holds a lock for as long as that command runs.",
             .callToAction = "Let the command finish, or stop it in the terminal or service that started it; the lock goes with it."},
            {.key = "systemd-inhibit-sleep",
             .comms = {"systemd-inhibit"},
             .whatHas = {"sleep"},
             .headline = "A command run with systemd-inhibit is keeping the computer awake",
             .explanation = "Someone (or a script) ran a command through “systemd-inhibit”, which holds a lock for as long as that command runs.",
             .callToAction = "Let the command finish, or stop it in the terminal or service that started it; the lock goes with it."},
            {.key = "systemd-inhibit-idle",
             .comms = {"systemd-inhibit"},
             .whatHas = {"idle"},
             .headline = "A command run with systemd-inhibit is keeping the computer from going idle",
             .explanation = "Someone (or a script) ran a command through “systemd-inhibit”, which holds a lock for as long as that command runs.",
             .callToAction = "Let the command finish, or stop it in the terminal or service that started it; the lock goes with it."},
            {.key = "systemd-inhibit",
             .comms = {"systemd-inhibit"},
             .headline = "A command run with systemd-inhibit holds a power lock",
             .explanation = "Someone (or a script) ran a command through “systemd-inhibit”, which holds a lock for as long as that command runs.",
             .callToAction = "Let the command finish, or stop it in the terminal or service that started it; the lock goes with it."},

            // --- Keep-awake switches the user turned on. Before the apps: Caffeine also holds
            // on behalf of a full-screen app, under that app's id.
            {.key = "gnome-caffeine",
             .reasons = {"Inhibit by Caffeine"},
             .headline = "Caffeine is keeping the computer awake",
             .explanation = "The Caffeine GNOME Shell extension is switched on (its cup is full), or it’s set to keep the computer awake while an app is full screen.",
             .callToAction = "Turn Caffeine off in the top bar or in Quick Settings."},
            // Other GNOME Shell keep-awake extensions reuse Caffeine's "Inhibit by <name>".
            {.key = "gnome-extension",
             .reasonPrefixes = {"Inhibit by "},
             .headline = "A GNOME Shell extension is keeping the computer awake",
             .explanation = "A keep-awake extension (such as “Inhibit Suspend”) was switched on; the reason names it.",
             .callToAction = "Switch the extension off in the top bar, or turn it off in the Extensions app."},
            {.key = "caffeine-indicator",
             .reasonPrefixes = {"User has requested that Caffeine disable"},
             .headline = "Caffeine is keeping the computer awake",
             .explanation = "The Caffeine tray app (“caffeine-indicator” or Caffeine-ng) is switched on and stops the screen saver and sleep.",
             .callToAction = "Click Caffeine’s tray icon to switch it off."},
            {.key = "kde-battery-applet",
             .reasons = {"The battery applet has enabled system-wide inhibition"},
             .headline = "Sleep and screen locking are blocked by hand",
             .explanation = "“Manually block sleep and screen locking” is switched on in Plasma’s battery and brightness applet.",
             .callToAction = "Open the battery applet in the panel and switch the block off."},
            {.key = "cinnamon-inhibit-applet",
             .appIds = {"inhibit@cinnamon.org"},
             .headline = "Cinnamon’s inhibit applet is keeping the computer awake",
             .explanation = "The Inhibit applet in Cinnamon’s panel is switched on and stops the screen from blanking (and, if set, the computer from sleeping).",
             .callToAction = "Click the applet in the panel to switch it off."},

            // --- Firefox: the reason is its own wake-lock topic; some builds give a
            // readable reason instead.
            {.key = "firefox-video",
             .appIds = kFirefox,
             .reasons = {"video-playing", "Playing video"},
             .headline = "Firefox is playing a video",
             .explanation = "Firefox asks the desktop to keep the screen on while a video plays in a visible tab.",
             .callToAction = "Pause the video or close its tab."},
            {.key = "firefox-audio",
             .appIds = kFirefox,
             .reasons = {"audio-playing", "Playing audio"},
             .headline = "Firefox is playing audio",
             .explanation = "Firefox holds off sleep while a tab plays sound.",
             .callToAction = "Pause playback or close the tab."},
            {.key = "firefox-screen",
             .appIds = kFirefox,
             .reasons = {"screen"},
             .headline = "A web page in Firefox is keeping the screen on",
             .explanation = "A page asked to keep the screen on (the Screen Wake Lock that recipe sites, slide shows and video calls use), and Firefox passed the request on.",
             .callToAction = "Close the page or switch to another tab."},
            {.key = "firefox",
             .appIds = kFirefox,
             .headline = "Firefox is keeping the screen on",
             .explanation = "Firefox asks the desktop to keep the screen on while a page plays media or asks to stay awake.",
             .callToAction = "Pause what’s playing, or close the tab that asked."},

            // --- Chromium-based browsers, by what they report doing.
            {.key = "chromium-video",
             .appIds = kChromiumBrowsers,
             .reasons = kChromiumVideo,
             .headline = "A web browser is playing a video",
             .explanation = "A Chromium-based browser (Chrome, Chromium, Brave, Edge, Vivaldi, Opera) keeps the screen on and holds off sleep while a video plays in one of its tabs.",
             .callToAction = "Pause the video or close its tab."},
            {.key = "chromium-audio",
             .appIds = kChromiumBrowsers,
             .reasons = kChromiumAudio,
             .headline = "A web browser is playing audio",
             .explanation = "A Chromium-based browser (Chrome, Chromium, Brave, Edge, Vivaldi, Opera) holds off sleep while one of its tabs plays sound.",
             .callToAction = "Pause playback or close the tab; the speaker icon on the tab shows which one."},
            {.key = "chromium-webrtc",
             .appIds = kChromiumBrowsers,
             .reasons = kChromiumWebRtc,
             .headline = "A web browser is in a call",
             .explanation = "A page in a Chromium-based browser has a live WebRTC connection open — a video call (Meet, Zoom or Teams on the web), screen sharing, or a page streaming between peers — and the browser holds off sleep while it lasts.",
             .callToAction = "Leave the call or close the page."},
            {.key = "chromium",
             .appIds = kChromiumBrowsers,
             .headline = "A web browser is keeping the computer awake",
             .explanation = "A Chromium-based browser (Chrome, Chromium, Brave, Edge, Vivaldi, Opera) holds off sleep on behalf of one of its tabs; the reason says what for.",
             .callToAction = "Stop what the tab is doing, or close it."},

            // --- Apps built on Chromium or Electron, before the general entries below.
            // Their executable names are best readings from their packages.
            {.key = "spotify",
             .appIds = {"spotify", "com.spotify.Client"},
             .headline = "Spotify is playing",
             .explanation = "Spotify holds off sleep while music or a podcast is playing.",
             .callToAction = "Pause playback or quit Spotify."},
            {.key = "discord",
             .appIds = {"discord", "com.discordapp.Discord"},
             .headline = "Discord is in a call or playing media",
             .explanation = "Discord holds off sleep during a voice or video call, a screen share, or while a video plays in a chat.",
             .callToAction = "Leave the call or quit Discord."},
            {.key = "teams",
             .appIds = {"teams", "teams-for-linux", "com.github.IsmaelMartinez.teams_for_linux"},
             .headline = "Microsoft Teams is in a call or playing media",
             .explanation = "Teams holds off sleep during a meeting or call, and while a video plays.",
             .callToAction = "Leave the meeting or quit Teams."},
            {.key = "zoom",
             .appIds = {"zoom", "us.zoom.Zoom"},
             .headline = "A Zoom meeting is active",
             .explanation = "Zoom keeps the screen on and holds off sleep during a meeting.",
             .callToAction = "End or leave the meeting."},

            // --- Any other program giving its executable path with Chromium's reasons:
            // an Electron app (VS Code, Slack, Signal, …) or a Chromium the list above lacks.
            {.key = "electron-video",
             .anyPathAppId = true,
             .reasons = kChromiumVideo,
             .headline = "An app built on Chromium is playing a video",
             .explanation = "Apps built on Chromium or Electron (VS Code, Slack, Signal and many more) keep the screen on while a video plays in them. The holder’s name is the app’s program path.",
             .callToAction = "Pause the video or quit the app."},
            {.key = "electron-audio",
             .anyPathAppId = true,
             .reasons = kChromiumAudio,
             .headline = "An app built on Chromium is playing audio",
             .explanation = "Apps built on Chromium or Electron (VS Code, Slack, Signal and many more) hold off sleep while they play sound. The holder’s name is the app’s program path.",
             .callToAction = "Pause playback or quit the app."},
            {.key = "electron-webrtc",
             .anyPathAppId = true,
             .reasons = kChromiumWebRtc,
             .headline = "An app built on Chromium is in a call",
             .explanation = "An app built on Chromium or Electron has a live WebRTC connection open — usually a voice or video call or a screen share — and holds off sleep while it lasts. The holder’s name is the app’s program path.",
             .callToAction = "Leave the call or quit the app."},

            // --- Media players.
            {.key = "vlc",
             .appIds = {"vlc", "org.videolan.VLC"},
             .headline = "VLC is playing media",
             .explanation = "VLC keeps the screen on and holds off sleep while it plays a video.",
             .callToAction = "Pause or quit VLC."},
            // mpv mostly asks the window system directly, which no list shows; these ids
            // are a best reading for when its request reaches the desktop's list.
            {.key = "mpv",
             .appIds = {"mpv", "io.mpv.Mpv"},
             .headline = "mpv is playing media",
             .explanation = "mpv keeps the screen on while it plays a video.",
             .callToAction = "Pause or quit mpv."},
            // GTK players name themselves by their application id (best reading).
            {.key = "celluloid",
             .appIds = {"io.github.celluloid_player.Celluloid", "celluloid"},
             .headline = "Celluloid is playing media",
             .explanation = "Celluloid keeps the screen on while it plays a video.",
             .callToAction = "Pause or quit Celluloid."},
            {.key = "totem",
             .appIds = {"org.gnome.Totem", "totem"},
             .headline = "Videos is playing a video",
             .explanation = "GNOME Videos (Totem) keeps the screen on while it plays a video.",
             .callToAction = "Pause or quit Videos."},
            // Best reading.
            {.key = "kodi",
             .appIds = {"kodi", "tv.kodi.Kodi"},
             .whos = {"Kodi"},
             .headline = "Kodi is playing or keeping the screen on",
             .explanation = "Kodi keeps the screen on and holds off sleep while it plays media.",
             .callToAction = "Stop playback or quit Kodi."},
            // Through the desktop portal its app id may be empty: the reason names it.
            {.key = "obs",
             .reasons = {"OBS Video/audio"},
             .headline = "OBS is capturing or streaming",
             .explanation = "OBS Studio holds off sleep while it records, streams or runs its virtual camera.",
             .callToAction = "Stop the recording, stream or virtual camera."},
            {.key = "transmission",
             .reasons = {"BitTorrent Activity"},
             .headline = "Transmission is downloading or seeding",
             .explanation = "Transmission holds off sleep while torrents are active, if its setting to stop the computer sleeping is on.",
             .callToAction = "Pause the torrents, or turn off “Inhibit hibernation when torrents are active” in Transmission’s preferences."},

            // --- Steam and SDL games. "My SDL application" / "Playing a game" are SDL's
            // defaults for a program that doesn't name itself.
            {.key = "sdl-unnamed",
             .appIds = {"My SDL application"},
             .headline = "A game (or Steam) is keeping the screen on",
             .explanation = "Games built on SDL ask the desktop to keep the screen on while they run; “My SDL application” is SDL’s name for a program that doesn’t give its own, as Steam and many games don’t. This lock is known to stay behind after the game has ended.",
             .callToAction = "If no game is running, quit Steam completely (Steam → Exit, not just closing its window); the lock goes with the program that took it."},
            {.key = "sdl-game",
             .reasons = {"Playing a game"},
             .headline = "A game is keeping the screen on",
             .explanation = "Games built on SDL ask the desktop to keep the screen on while they run. The lock is known to stay behind after a game launched from Steam has ended.",
             .callToAction = "Quit the game. If it has already ended, quit Steam completely (Steam → Exit)."},

            // Best reading: GTK's id for GNOME Software while it updates.
            {.key = "gnome-software",
             .appIds = {"org.gnome.Software", "gnome-software"},
             .headline = "GNOME Software is busy",
             .explanation = "GNOME Software holds off sleep while it downloads or installs updates and apps.",
             .callToAction = "Let it finish; GNOME Software shows its progress."},
    };
}

// An entry with its names lower-cased, ready for matching.
struct Matcher {
    std::vector<std::string> appIds;
    bool anyPathAppId = false;
    std::vector<std::string> whos;
    std::vector<std::string> whoPrefixes;
    std::vector<std::string> comms;
    std::vector<std::string> reasons;
    std::vector<std::string> reasonPrefixes;
    std::vector<std::string> whatHas;
    std::optional<HolderSource> source;

    bool hasHolderTest() const {
        return !appIds.empty() || anyPathAppId || !whos.empty() || !whoPrefixes.empty() ||
               !comms.empty();
    }
    bool hasReasonTest() const { return !reasons.empty() || !reasonPrefixes.empty(); }
};

struct Table {
    std::vector<Entry> entries;
    std::vector<Matcher> matchers;  // one per entry, same order
};

std::vector<std::string> lowered(const Names& names) {
    std::vector<std::string> out;
    out.reserve(names.size());
    for (std::string_view name : names) out.push_back(text::lowercased(name));
    return out;
}

[[noreturn]] void fail(const char* key, const char* what) {
    // A malformed table makes lookups ambiguous or empty: a build error in all but name.
    std::fprintf(stderr, "LinuxCatalog: entry \"%s\" %s\n", key, what);
    std::abort();
}

Table build() {
    Table table;
    std::set<std::string> seen;
    for (const Row& row : rows()) {
        if (!seen.insert(row.key).second) fail(row.key, "has a duplicate key");
        Matcher m{lowered(row.appIds),  row.anyPathAppId,       lowered(row.whos),
                  lowered(row.whoPrefixes), lowered(row.comms), lowered(row.reasons),
                  lowered(row.reasonPrefixes), lowered(row.whatHas), row.source};
        if (!m.hasHolderTest() && !m.hasReasonTest())
            fail(row.key, "names neither a holder nor a reason");
        std::optional<std::string> action;
        if (row.callToAction) action = row.callToAction;
        table.entries.push_back({row.key, ProcessInfo{row.headline, row.explanation, action}, row.desktopKeyHandler});
        table.matchers.push_back(std::move(m));
    }
    return table;
}

const Table& table() {
    static const Table built = build();
    return built;
}

bool contains(const std::vector<std::string>& names, std::string_view value) {
    if (value.empty()) return false;
    for (const std::string& name : names) {
        if (name == value) return true;
    }
    return false;
}

bool beginsWithAny(const std::vector<std::string>& prefixes, std::string_view value) {
    for (const std::string& prefix : prefixes) {
        if (!value.empty() && text::startsWith(value, prefix)) return true;
    }
    return false;
}

// Whether the colon list holds `item` as one whole piece.
bool listHas(std::string_view list, std::string_view item) {
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        if (list.substr(0, colon) == item) return true;
        if (colon == std::string_view::npos) break;
        list.remove_prefix(colon + 1);
    }
    return false;
}

// The key's texts lower-cased once for all entries.
struct LoweredKey {
    HolderSource source;
    std::string appId;
    std::string_view appIdLast;  // last path component of appId
    std::string who;
    std::string comm;
    std::string reason;
    std::string what;
};

bool matches(const Matcher& m, const LoweredKey& k) {
    if (m.source && *m.source != k.source) return false;
    if (m.hasHolderTest()) {
        const bool holder = contains(m.appIds, k.appId) || contains(m.appIds, k.appIdLast) ||
                            (m.anyPathAppId && text::startsWith(k.appId, "/")) ||
                            contains(m.whos, k.who) || beginsWithAny(m.whoPrefixes, k.who) ||
                            contains(m.comms, k.comm);
        if (!holder) return false;
    }
    if (m.hasReasonTest()) {
        if (!contains(m.reasons, k.reason) && !beginsWithAny(m.reasonPrefixes, k.reason))
            return false;
    }
    for (const std::string& item : m.whatHas) {
        if (!listHas(k.what, item)) return false;
    }
    return true;
}

}  // namespace

const std::vector<Entry>& entries() { return table().entries; }

const Entry* find(const HolderKey& key) {
    LoweredKey k{key.source,
                 text::lowercased(key.appId),
                 {},
                 text::lowercased(key.who),
                 text::lowercased(key.comm),
                 text::lowercased(key.reason),
                 text::lowercased(key.what)};
    k.appIdLast = text::baseName(k.appId);

    const Table& t = table();
    for (std::size_t i = 0; i < t.matchers.size(); ++i) {
        if (matches(t.matchers[i], k)) return &t.entries[i];
    }
    return nullptr;
}

std::optional<ProcessInfo> info(const HolderKey& key) {
    const Entry* found = find(key);
    if (!found) return std::nullopt;
    return found->info;
}

}  // namespace lullwick::linuxdesktop::LinuxCatalog
