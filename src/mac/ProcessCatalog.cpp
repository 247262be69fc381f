/*
 * Maps a process name to a headline, an explanation and advice taken from a fixed table. On first
 * use the rows are copied into a vector, and a hash index from key to row number is built over it;
 * both then live until the program ends. A look-up lower-cases the name, tries it whole, and then
 * tries the parts that end before a "-" or "_". The index holds views of the vector's strings and
 * look-ups return pointers into the vector, so the table must not change once it is built.
 */
#include "mac/ProcessCatalog.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <set>
#include <unordered_map>

#include "base/Text.h"

namespace lullwick::ProcessCatalog {

namespace {

// Plain pointers to string literals let the whole table be constexpr. The three texts are passed
// to ProcessInfo by position in build, so their order matters there.
struct Row {
    const char* key;
    const char* headline;
    const char* explanation;
    const char* callToAction;
};

// Keys are lower case; the order decides which prefix match wins.
constexpr Row kRows[] = {
        {"caffeinate",
         "The caffeinate tool is keeping your Mac awake",
         "Someone (or a script) ran the `caffeinate` command in Terminal. It’s a built-in macOS tool that holds a sleep assertion for a fixed time.",
         "Find the Terminal window that ran it and quit that session, or wait for its timer to fire (often a fixed number of seconds)."},
        {"coreaudiod",
         "An audio device or routing session is active",
         "Core Audio is macOS’s sound engine. It holds a sleep assertion any time an audio device or virtual routing layer is in use—that includes apps playing audio (Music, Spotify, video calls) AND routing tools like Rogue Amoeba’s ARK/Loopback/SoundSource, BlackHole, Audio Hijack, and similar virtual interfaces. The “Created for PID” line below identifies the actual app responsible.",
         "Check the “Created for” process. If it’s an audio routing tool you intentionally have running, this is expected; otherwise quit or pause the responsible app."},
        {"backupd",
         "Time Machine is running a backup",
         "`backupd` is Time Machine’s backup daemon. A backup is in progress, being prepared, or being verified.",
         "Let it finish. You can check progress in System Settings → General → Time Machine."},
        {"backupd-helper",
         "Time Machine helper is mid-backup",
         "A helper process Time Machine spins up while a backup is running.",
         "Goes away on its own when the backup finishes."},
        {"mds",
         "Spotlight is indexing",
         "`mds` is the Spotlight metadata server. It’s indexing files so search results stay fresh.",
         "Usually finishes on its own. If it never finishes, a corrupt index can be rebuilt with `sudo mdutil -E /` in Terminal."},
        {"mdworker",
         "Spotlight is processing a file",
         "An `mdworker` is a short-lived helper that extracts metadata from one specific file for Spotlight.",
         "Should disappear within a few seconds."},
        {"mds_stores",
         "Spotlight is writing its index",
         "`mds_stores` flushes Spotlight metadata to disk.",
         "Finishes on its own."},
        {"smbd",
         "Someone is accessing files over SMB",
         "`smbd` is macOS’s SMB file-sharing daemon. It holds an assertion while there’s an active connection or a recent one is still open.",
         "If you don’t expect file sharing to be active, disconnect remote users in System Settings → General → Sharing → File Sharing."},
        {"windowserver",
         "Recent keyboard or mouse activity",
         "`WindowServer` reports user input. A UserIsActive assertion shows up briefly after any keystroke or mouse movement.",
         "Times out after about 10 minutes of true inactivity."},
        {"powerd",
         "macOS power management itself",
         "`powerd` is the system’s power-management daemon. It holds short-lived internal assertions while transitioning between sleep states or accounting for external devices.",
         "Generally nothing to do; these come and go."},
        {"softwareupdated",
         "macOS Software Update is busy",
         "`softwareupdated` is checking for, downloading, or installing a system update.",
         "Check System Settings → General → Software Update for current state."},
        {"mobileassetd",
         "macOS is downloading a system asset",
         "`mobileassetd` fetches things like dictionary updates, Siri voices, and other on-demand system resources.",
         "Finishes on its own."},
        {"apsd",
         "Apple Push Notification Service activity",
         "`apsd` connects to Apple’s push-notification servers. It briefly defers sleep while delivering an incoming push.",
         "Brief; ignore unless it’s persistent."},
        {"bluetoothd",
         "A Bluetooth device is active",
         "`bluetoothd` handles Bluetooth connections. A connected keyboard, mouse, trackpad, or AirPods can keep this assertion live.",
         "System Settings → Bluetooth lists what’s connected."},
        {"hidd",
         "HID (keyboard/mouse) activity",
         "`hidd` is the Human Interface Device daemon. It reports recent input from any connected keyboard or mouse.",
         "Goes quiet after a few minutes of true inactivity."},
        {"locationd",
         "Location Services is active",
         "`locationd` is macOS’s Location Services daemon — an app or system feature is using your location.",
         "System Settings → Privacy & Security → Location Services lists what’s using it."},
        {"assertiond",
         "An app is asserting activity (RunningBoard)",
         "`assertiond` (now part of RunningBoard) brokers many app-level assertions on modern macOS. The pmset listing should also name the underlying app.",
         "Look for a related per-app assertion further down the list."},
        {"runningboardd",
         "RunningBoard activity broker",
         "`runningboardd` is the system service that mediates app activity and sleep assertions for many modern macOS processes.",
         "Look for the related per-app assertion that triggered this."},
        {"nsurlsessiond",
         "Background download or upload",
         "`nsurlsessiond` runs background URL transfers on behalf of apps — Photos uploading, App Store downloads, CloudKit sync, etc.",
         "Usually fine to let finish."},
        {"screensharingd",
         "Someone is screen-sharing in",
         "`screensharingd` is the Screen Sharing / VNC server. An active client connection is keeping the Mac awake.",
         "Disconnect any active sessions in System Settings → General → Sharing → Screen Sharing."},
        {"ardagent",
         "Apple Remote Desktop activity",
         "`ARDAgent` is the Apple Remote Desktop / kickstart agent. It’s running because a remote admin connected or scheduled a task.",
         "Check System Settings → General → Sharing → Remote Management."},
        {"distnoted",
         "Distributed notification daemon",
         "`distnoted` routes Darwin notifications between processes. Brief assertions are normal.",
         "Nothing to do unless it’s persistent."},
        {"spotify",
         "Spotify is playing or holding a session",
         "Spotify keeps a display- or system-sleep assertion alive whenever audio is playing or queued.",
         "Pause playback or quit Spotify."},
        {"music",
         "Apple Music is playing",
         "Music.app holds a sleep assertion while audio is playing.",
         "Pause or quit Music."},
        {"itunes",
         "iTunes is playing",
         "iTunes holds a sleep assertion while audio is playing.",
         "Pause or quit iTunes."},
        {"vlc",
         "VLC is playing media",
         "VLC holds a display-sleep assertion while video is playing so the screen doesn’t turn off.",
         "Pause or quit VLC."},
        {"quicktime player",
         "QuickTime Player is playing media",
         "QuickTime Player holds a display-sleep assertion while video is playing.",
         "Pause or quit QuickTime Player."},
        {"iina",
         "IINA is playing media",
         "IINA holds a display-sleep assertion while video is playing.",
         "Pause or quit IINA."},
        {"zoom",
         "Zoom call is active",
         "Zoom holds a display- and system-sleep assertion during a meeting.",
         "End or leave the meeting."},
        {"zoom.us",
         "Zoom call is active",
         "Zoom holds a display- and system-sleep assertion during a meeting.",
         "End or leave the meeting."},
        {"discord",
         "Discord voice/video call is active",
         "Discord holds a sleep assertion during an active voice or video call.",
         "Leave the call or quit Discord."},
        {"facetime",
         "FaceTime call is active",
         "FaceTime holds a sleep assertion during an active call.",
         "End the call."},
        {"obs",
         "OBS is capturing or streaming",
         "OBS Studio holds a sleep assertion while it’s recording or streaming.",
         "Stop the recording or stream."},
        {"channels-dvr",
         "Channels DVR is serving or recording",
         "Channels DVR holds an assertion while a client is streaming or a recording is in progress.",
         "Wait for the recording to finish, or stop the client stream."},
};

// Keeps the order of kRows, so a position in the result is also the row's rank when several
// prefixes match. The set serves the duplicate check alone and is dropped on return.
std::vector<std::pair<std::string, ProcessInfo>> build() {
    std::vector<std::pair<std::string, ProcessInfo>> table;
    std::set<std::string> seen;
    for (const Row& row : kRows) {
        if (!seen.insert(row.key).second) {
            // Two rows with one key would make lookups ambiguous: a build error in all but name.
            std::fprintf(stderr, "ProcessCatalog: duplicate key \"%s\"\n", row.key);
            // This runs on the first use of the table, so a repeated key stops the program at the
            // first look-up, whatever name was asked for.
            std::abort();
        }
        table.emplace_back(row.key, ProcessInfo{row.headline, row.explanation, row.callToAction});
    }
    return table;
}

// The table's keys, for exact look-ups without a walk; the row index settles which
// prefix match comes first.
struct Index {
    // The keys are views of the strings owned by the table from entries(). A short string may
    // store its characters inside the string object itself, so even moving the table's elements
    // could leave these views dangling.
    std::unordered_map<std::string_view, std::size_t> rowOfKey;
    // Limits the prefix search in find: a part of the name longer than this cannot be a key.
    std::size_t longestKey = 0;
};

// Lower case as ICU's root locale gives it: ASCII by table, anything else through ICU
// (a few non-ASCII letters lower-case to ASCII ones, so they cannot be skipped). A short
// name is lower-cased into `buffer`, a long one into `storage`.
template <std::size_t N>
std::string_view lowerCase(std::string_view name, char (&buffer)[N], std::string& storage) {
    // One pass over the name decides between three results: a view of the name itself, of `buffer`
    // or of `storage`. The caller must therefore keep all three alive and unchanged for as long as
    // it uses the returned view.
    bool ascii = true;
    bool upper = false;
    for (const char c : name) {
        // char may be signed, in which case bytes from 0x80 up would compare as negative numbers
        // without the cast.
        if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
        else if (c >= 'A' && c <= 'Z') upper = true;
    }
    if (!ascii) {
        // Lower-casing outside ASCII can change the length in bytes, so the result goes into a
        // string that sizes itself, not into the fixed buffer.
        storage = text::lowercased(name);
        return storage;
    }
    // With nothing to change, the caller's own view is returned without a copy. An empty name also
    // leaves here.
    if (!upper) return name;
    char* out = buffer;
    // A name of exactly N bytes still fits, because no terminating zero is written; one byte more
    // goes to `storage`.
    if (name.size() > N) {
        storage.resize(name.size());
        out = storage.data();
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        // For 'W' this is 87 - 65 + 97 = 119, which is 'w'. Digits, spaces and separators are
        // copied as they are, so "QuickTime Player" becomes the key "quicktime player".
        out[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return std::string_view(out, name.size());
}

}  // namespace

const std::vector<std::pair<std::string, ProcessInfo>>& entries() {
    // A function-local static is built once, on the first call, and the language makes that safe
    // when several threads arrive together. References and pointers into it stay good until the
    // program shuts down.
    static const std::vector<std::pair<std::string, ProcessInfo>> table = build();
    return table;
}

namespace {

// Building the index calls entries() first, so the table is complete before the index is and is
// destroyed after it. The views in the index thus never outlive their strings.
const Index& index() {
    static const Index built = [] {
        Index result;
        const auto& table = entries();
        for (std::size_t row = 0; row < table.size(); ++row) {
            // emplace would silently keep the first of two equal keys, but build has already ruled
            // duplicates out. A row number is stored, not a pointer, so that find can compare the
            // ranks of two matches directly.
            result.rowOfKey.emplace(table[row].first, row);
            result.longestKey = std::max(result.longestKey, table[row].first.size());
        }
        return result;
    }();
    return built;
}

}  // namespace

// Returns a pointer into the static table, or null when no row matches; the caller does not own
// it. Case is ignored because the name is lower-cased first and the keys are stored that way.
const ProcessInfo* find(std::string_view processName) {
    const Index& keys = index();
    const auto& table = entries();
    // Both the buffer and `storage` must outlive `name`, which may view either of them. An ASCII
    // name of up to 64 bytes needs no heap memory here.
    char buffer[64];
    std::string storage;
    const std::string_view name = lowerCase(processName, buffer, storage);
    // The whole name is tried before any prefix, whatever the table order. Without this step
    // "backupd-helper" would be cut at the hyphen and get the earlier "backupd" row, and
    // "mds_stores" would get the row for "mds".
    if (const auto exact = keys.rowOfKey.find(name); exact != keys.rowOfKey.end()) {
        return &table[exact->second].second;
    }
    // A key followed by "-" or "_" at the start: every such cut of the name is a
    // candidate, and the one earliest in the table wins.
    std::size_t best = table.size();
    // This bound is exclusive. The extra one lets a separator stand right after a key of the
    // greatest length: with a longest key of 16 bytes, cuts 1 to 16 are tried. A shorter name ends
    // the search at its last character.
    const std::size_t last = std::min(name.size(), keys.longestKey + 1);
    // Starting at 1 skips a leading separator, which would leave an empty prefix. Names of zero or
    // one byte never enter the loop.
    for (std::size_t cut = 1; cut < last; ++cut) {
        if (name[cut] != '-' && name[cut] != '_') continue;
        // The loop goes on after a hit, because a longer prefix may belong to an earlier row. For
        // "mds_stores_2", cut 3 finds "mds" at row 4 and cut 10 finds "mds_stores" at row 6; the
        // smaller number wins, so the result is "mds". Moving rows in the table can therefore
        // change what a name resolves to.
        if (const auto hit = keys.rowOfKey.find(name.substr(0, cut)); hit != keys.rowOfKey.end()) {
            best = std::min(best, hit->second);
        }
    }
    // The table size is no valid row, so it stands for "no prefix matched".
    return best < table.size() ? &table[best].second : nullptr;
}

// The same look-up as find, but it hands out a copy that the caller owns, and an absent value in
// place of null.
std::optional<ProcessInfo> info(std::string_view processName) {
    if (const ProcessInfo* found = find(processName)) return *found;
    return std::nullopt;
}

}  // namespace lullwick::ProcessCatalog
