#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ReadingBuilders.h"
#include "linux/LinuxRows.h"
#include "linux/LinuxSections.h"
#include "base/Text.h"
#include "reports/Clipboards.h"

namespace lullwick {
namespace {

using namespace testing;
using linuxdesktop::classifyReading;
using linuxdesktop::readingError;

// Which kinds a row was filed under, as "idle system display" letters: "IS-" etc.
std::string kindsOf(const Assertion& a) {
    std::string out;
    out += a.blocks.has(SleepKind::idleSystem) ? 'I' : '-';
    out += a.blocks.has(SleepKind::system) ? 'S' : '-';
    out += a.blocks.has(SleepKind::display) ? 'D' : '-';
    return out;
}

struct LogindCase {
    const char* label;
    LogindInhibitor row;
    bool kdeRunning;
    const char* kinds;
    bool expectedHelper;
};

// The case by its name in test output, not as a memory dump.
void PrintTo(const LogindCase& c, std::ostream* os) { *os << c.label; }

class LogindRows : public ::testing::TestWithParam<LogindCase> {};

TEST_P(LogindRows, FileUnderTheKindsTheyKeepAwake) {
    const LogindCase& c = GetParam();
    LinuxReading reading =
        baseReading(SourceStatus::State::absent, c.kdeRunning ? SourceStatus::State::read : SourceStatus::State::absent);
    if (c.kdeRunning) reading.kdeShape = KdeShape::plasma5;
    reading.logindInhibitors = {c.row};
    const AssertionsSnapshot snapshot = classifyReading(reading);
    ASSERT_EQ(snapshot.assertions.size(), 1u);
    const Assertion& row = snapshot.assertions[0];
    EXPECT_EQ(kindsOf(row), c.kinds);
    EXPECT_EQ(row.expectedHelper, c.expectedHelper);
    // What blocks no kind sits with the other locks; nothing is lost.
    EXPECT_EQ(snapshot.nonBlockingAssertions().size(), std::string(c.kinds) == "---" ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LogindRows,
    ::testing::Values(
        LogindCase{"sleepBlock", {"sleep", "backup", "Backing up", "block", 1000, 10}, false, "IS-", false},
        LogindCase{"idleBlock", {"idle", "mpv", "Playing", "block", 1000, 11}, false, "I--", false},
        LogindCase{"idleBlockOnKde", {"idle", "mpv", "Playing", "block", 1000, 11}, true, "I-D", false},
        LogindCase{"sleepIdleWeak", {"sleep:idle", "x", "y", "block-weak", 1000, 12}, false, "IS-", false},
        LogindCase{"lidSwitch",
                   {"handle-lid-switch", "alice", "External monitor attached or configuration changed recently",
                    "block", 1000, 13},
                   false, "---", false},
        // The desktop's own power manager takes the keys (and the lid) to act on them
        // itself: an expected helper, even when it holds the lid.
        LogindCase{"keys", {"handle-power-key:handle-suspend-key", "alice", "GNOME handling keypresses", "block", 1000, 14},
                   false, "---", true},
        LogindCase{"powerDevilKeysAndLid",
                   {"handle-power-key:handle-suspend-key:handle-hibernate-key:handle-lid-switch", "PowerDevil",
                    "KDE handles power events", "block", 1000, 18},
                   false, "---", true},
        // Anyone else holding the lid or the keys changes only what they do: every kind of
        // sleep still comes, and it is no helper of the desktop's.
        LogindCase{"lidByAScript", {"handle-lid-switch", "presenter", "Presenting with the lid closed", "block", 1000, 19},
                   false, "---", false},
        LogindCase{"keysByAScript", {"handle-power-key", "kiosk", "Kiosk mode", "block", 1000, 20}, false, "---", false},
        LogindCase{"shutdownBlock", {"shutdown", "PackageKit", "Package Update in Progress", "block", 0, 15}, false,
                   "---", false},
        LogindCase{"sleepDelay", {"sleep", "NetworkManager", "NetworkManager needs to turn off networks", "delay", 0, 16},
                   false, "---", true},
        LogindCase{"shutdownDelay", {"shutdown", "Unattended Upgrades Shutdown", "Stop ongoing upgrades", "delay", 0, 17},
                   false, "---", true}),
    [](const auto& info) { return std::string(info.param.label); });

struct FlagCase {
    std::uint32_t flags;
    const char* kinds;
};

TEST(GnomeRows, FlagsFileIntoKinds) {
    const std::vector<FlagCase> cases{{8, "I-D"}, {4, "IS-"}, {12, "ISD"}, {1, "---"}, {2 | 16, "---"}};
    for (const FlagCase& c : cases) {
        LinuxReading reading = baseReading(SourceStatus::State::read);
        reading.gnomeInhibitors = {{"/org/gnome/SessionManager/Inhibitor7", "org.gnome.Totem", "Playing a video", c.flags}};
        const AssertionsSnapshot snapshot = classifyReading(reading);
        ASSERT_EQ(snapshot.assertions.size(), 1u) << c.flags;
        EXPECT_EQ(kindsOf(snapshot.assertions[0]), c.kinds) << c.flags;
        EXPECT_EQ(snapshot.assertions[0].pid, std::nullopt);
    }
}

// xdg-screensaver (mpv, caffeine) names its request by its window's title, as app id and
// reason alike: the row says it is a window's, and which, rather than taking the title
// for a program, or "?" for a name.
TEST(GnomeRows, AWindowsRequestIsToldAsTheWindows) {
    struct Case {
        GnomeInhibitor row;
        const char* processName;
        const char* title;
    };
    const std::vector<Case> cases{
        {{"/i/1", "photo.png - mpv", "photo.png - mpv", 8, 0x2a00004}, "photo.png - mpv",
         "A window is keeping the screen on: “photo.png - mpv”"},
        {{"/i/2", "?", "?", 8, 0x2a00009}, "A window", "A window without a title is keeping the screen on"},
        // Without a window it is a program's own name and reason.
        {{"/i/3", "org.example.Player", "org.example.Player", 8, 0}, "org.example.Player",
         "org.example.Player is blocking idle (org.example.Player)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        LinuxReading reading = baseReading(SourceStatus::State::read);
        reading.gnomeInhibitors = {c.row};
        const AssertionsSnapshot snapshot = classifyReading(reading);
        ASSERT_EQ(snapshot.assertions.size(), 1u);
        const Assertion& row = snapshot.assertions[0];
        EXPECT_EQ(row.processName(), c.processName);
        EXPECT_EQ(row.title(), c.title);
        EXPECT_FALSE(row.reasonLine().has_value());
        if (c.row.toplevelXid) {
            char xid[32];
            std::snprintf(xid, sizeof xid, "(window 0x%x)", c.row.toplevelXid);
            EXPECT_TRUE(text::contains(row.explanation().value_or(""), xid)) << *row.explanation();
        }
    }
}

TEST(KdeRows, FlagsAndShapesFileIntoKinds) {
    struct Case {
        KdeShape shape;
        KdeInhibition row;
        const char* kinds;
        std::optional<std::uint32_t> held = std::nullopt;  // Plasma 5.27's HasInhibition answers
    };
    const std::vector<Case> cases{
        // Plasma 5.27 names no policy per row: what HasInhibition says the list holds, and
        // either where it holds both or didn't say.
        {KdeShape::plasma5, {"vlc", "Playing some media.", std::nullopt, true, "", "", true}, "--D", 4u},
        {KdeShape::plasma5, {"vlc", "Playing some media.", std::nullopt, true, "", "", true}, "I--", 1u},
        {KdeShape::plasma5, {"vlc", "Playing some media.", std::nullopt, true, "", "", true}, "I-D", 5u},
        {KdeShape::plasma5, {"vlc", "Playing some media.", std::nullopt, true, "", "", true}, "I-D"},
        {KdeShape::plasma5, {"vlc", "Playing some media.", std::nullopt, true, "", "", true}, "---", 0u},
        {KdeShape::plasma6, {"vlc", "Playing some media.", 4u, true, "idle", "block", true}, "--D"},
        {KdeShape::plasma6, {"vlc", "Playing some media.", 5u, true, "sleep:idle", "block", true}, "I-D"},
        {KdeShape::plasma6, {"okular", "Presenting", 2u, true, "", "block", true}, "---"},
        {KdeShape::plasma6, {"vlc", "Playing some media.", 5u, false, "sleep:idle", "block", true}, "---"},
        // Suppressed by the user in KDE's battery applet: listed, but holds nothing.
        {KdeShape::plasma6, {"vlc", "Playing some media.", 5u, true, "sleep:idle", "block", false}, "---"},
    };
    for (const Case& c : cases) {
        LinuxReading reading = baseReading(SourceStatus::State::absent, SourceStatus::State::read);
        reading.kdeShape = c.shape;
        reading.kdeInhibitions = {c.row};
        reading.kdeHeldPolicies = c.held;
        const AssertionsSnapshot snapshot = classifyReading(reading);
        ASSERT_EQ(snapshot.assertions.size(), 1u);
        const Assertion& row = snapshot.assertions[0];
        EXPECT_EQ(kindsOf(row), c.kinds) << c.row.reason << " " << c.row.flags.value_or(0) << " " << c.held.value_or(9);
        // A row filed under either kind says that it may hold only one of them; the
        // list's only row holds what the list holds.
        const bool either = std::string(c.kinds) == "I-D" && !c.row.flags && !c.held;
        EXPECT_EQ(text::contains(row.note().value_or(""), "doesn’t say what each of its inhibitions holds off"), either);
    }
    LinuxReading two = baseReading(SourceStatus::State::absent, SourceStatus::State::read);
    two.kdeShape = KdeShape::plasma5;
    two.kdeInhibitions = {{"vlc", "Playing some media.", std::nullopt, true, "", "", true},
                          {"Photo backup", "Copying", std::nullopt, true, "", "", true}};
    two.kdeHeldPolicies = 5u;
    for (const Assertion& row : classifyReading(two).assertions) {
        EXPECT_EQ(kindsOf(row), "I-D");
        EXPECT_TRUE(text::contains(row.note().value_or(""), "doesn’t say what each of its inhibitions holds off"));
    }
}

TEST(Duplicates, MirrorRowLeftOutOnlyWhenTheGnomeListWasRead) {
    const LogindInhibitor mirror{"sleep:idle", "alice", "user session inhibited", "block", 1000, 1650};
    for (const bool gnomeRead : {true, false}) {
        LinuxReading reading =
            baseReading(gnomeRead ? SourceStatus::State::read : SourceStatus::State::failed);
        reading.logindInhibitors = {mirror};
        const AssertionsSnapshot snapshot = classifyReading(reading);
        ASSERT_EQ(snapshot.assertions.size(), gnomeRead ? 0u : 1u) << gnomeRead;
        // Shown, it stands in for the GNOME list: a watch does not take it for news.
        if (!gnomeRead) {
            EXPECT_EQ(snapshot.assertions[0].standsFor(), "GNOME session");
        }
    }
    // Another user's row with the same reason is not the mirror of this session: it
    // blocks, and it says whose session it speaks for, not to look in our GNOME list.
    LinuxReading reading = baseReading(SourceStatus::State::read);
    reading.userNames[1001] = "bob";
    reading.logindInhibitors = {{"sleep:idle", "bob", "user session inhibited", "block", 1001, 1700}};
    takenBefore(reading, std::chrono::minutes(5));
    const AssertionsSnapshot snapshot = classifyReading(reading);
    ASSERT_EQ(snapshot.assertions.size(), 1u);
    const Assertion& other = snapshot.assertions[0];
    EXPECT_EQ(other.standsFor(), "");
    EXPECT_EQ(other.title(), "Another user’s GNOME session is holding sleep off");
    EXPECT_TRUE(text::contains(other.explanation().value_or(""), "which Lullwick can’t read from here"));
    EXPECT_EQ(other.note(), "Held by another user (bob): suspending will ask for a password.");
    EXPECT_TRUE(snapshot.isBlocked(SleepKind::idleSystem));
}

TEST(Duplicates, PlasmaFiveCopiesOfLogindBlockLocksAreDropped) {
    for (const KdeShape shape : {KdeShape::plasma5, KdeShape::plasma6}) {
        LinuxReading reading = baseReading(SourceStatus::State::absent, SourceStatus::State::read);
        reading.kdeShape = shape;
        reading.logindInhibitors = {{"sleep", "Steam", "My SDL application", "block", 1000, 4242}};
        reading.kdeInhibitions = {{"Steam", "My SDL application", std::nullopt, true, "", "", true},
                                  {"vlc", "Playing some media.", std::nullopt, true, "", "", true}};
        const auto rows = classifyReading(reading).assertions;
        EXPECT_EQ(rows.size(), shape == KdeShape::plasma5 ? 2u : 3u);
    }
}

TEST(Attribution, NamesFallBackFromDesktopEntryToWhoAndNotesOtherUsersLocks) {
    LinuxReading reading = baseReading();
    reading.logindInhibitors = {
        {"sleep", "vlc", "Playing some media.", "block", 1000, 300},
        {"sleep", "backup.sh", "Nightly backup", "block", 0, 301},
        {"sleep", "rsync", "Syncing", "block", 1001, 302},
        {"sleep", "worker", "Busy", "block", 1005, 303},
        {"sleep", "gone", "Unknown reason", "block", 1000, 0},
    };
    reading.processes = {{300, {"vlc", "org.videolan.VLC", "VLC media player", 1000}},
                         {301, {std::nullopt, std::nullopt, std::nullopt, std::nullopt}}};
    takenBefore(reading, std::chrono::hours(26) + std::chrono::seconds(7));
    const auto rows = classifyReading(reading).assertions;
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].processName(), "VLC media player");
    EXPECT_EQ(rows[0].note(), std::nullopt);
    EXPECT_EQ(rows[0].timeHeld(), "26:00:07");
    EXPECT_EQ(rows[1].processName(), "backup.sh");
    EXPECT_EQ(rows[1].note(), "Held by root: suspending will ask for a password.");
    EXPECT_EQ(rows[2].note(), "Held by another user (bob): suspending will ask for a password.");
    EXPECT_EQ(rows[3].note(), "Held by another user (uid 1005): suspending will ask for a password.");
    // No pid: nothing to look up in the system monitor; a placeholder reason is not a title.
    EXPECT_EQ(rows[4].pid, std::nullopt);
    EXPECT_EQ(rows[4].title(), "gone is blocking sleep");
    EXPECT_EQ(rows[1].title(), "Nightly backup");
}

// A lock on the lid or a key taken by anything but the desktop's own power manager says
// what it really changes: closing the lid or pressing the key, never a kind of sleep; and
// it asks for no password, whoever holds it. Locks on sleep or shutdown do.
TEST(Attribution, LidAndKeyLocksSayWhatTheyChangeAndAskForNoPassword) {
    struct Case {
        LogindInhibitor row;
        const char* comm;
        const char* title;
        const char* explanationStart;
        std::optional<std::string> note;
    };
    const std::vector<Case> cases{
        {{"handle-lid-switch", "lid-open", "Keep running with the lid closed", "block", 0, 500},
         "systemd-inhibit",
         "Closing the lid won’t put the computer to sleep",
         "lid-open asked logind to leave the lid switch to it, so closing the lid doesn’t suspend the computer",
         std::nullopt},
        {{"handle-power-key", "kiosk", "Kiosk mode", "block", 1001, 501},
         "kioskd",
         "Pressing the power key is left to kiosk",
         "kiosk asked logind to leave the power key to it, so pressing it does only what kiosk does with it.",
         std::nullopt},
        {{"handle-power-key:handle-suspend-key:handle-lid-switch", "presenter", "Presenting", "block", 1000, 502},
         "presenter",
         "Closing the lid won’t put the computer to sleep",
         "presenter asked logind to leave the power key, the suspend key and the lid switch to it",
         std::nullopt},
        {{"idle", "renderer", "Rendering a film", "block", 0, 503}, "renderer", "Rendering a film", nullptr, std::nullopt},
        {{"sleep:idle", "renderer", "Rendering a film", "block", 0, 504},
         "renderer",
         "Rendering a film",
         nullptr,
         "Held by root: suspending will ask for a password."},
        {{"shutdown", "renderer", "Rendering a film", "block", 1001, 505},
         "renderer",
         "Rendering a film",
         nullptr,
         "Held by another user (bob): restarting will ask for a password."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.what + " " + c.row.who);
        LinuxReading reading = baseReading();
        reading.logindInhibitors = {c.row};
        reading.processes[c.row.pid].comm = c.comm;
        takenBefore(reading, std::chrono::seconds(42));
        const AssertionsSnapshot snapshot = classifyReading(reading);
        ASSERT_EQ(snapshot.assertions.size(), 1u);
        const Assertion& row = snapshot.assertions[0];
        EXPECT_EQ(row.title(), c.title);
        if (c.explanationStart) {
            EXPECT_TRUE(text::startsWith(row.explanation().value_or(""), c.explanationStart)) << *row.explanation();
            EXPECT_TRUE(text::contains(*row.explanation(), "It blocks no kind of sleep")) << *row.explanation();
            EXPECT_TRUE(row.blocks.none());
            EXPECT_FALSE(row.expectedHelper);
        }
        EXPECT_EQ(row.note(), c.note);
    }
    // Nothing else held: the headline says nothing is blocked.
    LinuxReading lidOnly = baseReading();
    lidOnly.logindInhibitors = {cases[0].row};
    for (SleepKind kind : allSleepKinds) EXPECT_FALSE(classifyReading(lidOnly).isBlocked(kind));
}

// A wrapped command is known by the wrapper's comm alone. The comm must still be there
// when the catalogue reads it (the asan preset catches a copy that died first).
TEST(Attribution, CatalogueKnowsAHolderByItsCommAlone) {
    LinuxReading reading = baseReading();
    reading.logindInhibitors = {{"sleep", "make -j8", "Unknown reason", "block", 1000, 400},
                                {"sleep", "make -j8", "Unknown reason", "block", 1000, 401}};
    reading.processes = {{400, {"systemd-inhibit", std::nullopt, std::nullopt, 1000}},
                         {401, {"make", std::nullopt, std::nullopt, 1000}}};
    const auto rows = classifyReading(reading).assertions;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].title(), "A command run with systemd-inhibit is keeping the computer awake");
    EXPECT_TRUE(rows[0].explanation().has_value());
    EXPECT_EQ(rows[1].title(), "make -j8 is blocking sleep");
    EXPECT_FALSE(rows[1].explanation().has_value());
}

TEST(Attribution, ARowWithoutAnyNameStillHasOne) {
    LinuxReading reading = baseReading();
    reading.logindInhibitors = {{"sleep", "", "", "block", 1000, 0}};
    const auto rows = classifyReading(reading).assertions;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].processName(), "A program");
    EXPECT_EQ(rows[0].title(), "A program is blocking sleep");
}

TEST(ReadingError, OnlyWhenLogindCouldNotBeRead) {
    LinuxReading noBus = baseReading();
    noBus.systemBusError = "this session has no system bus";
    EXPECT_EQ(readingError(noBus),
              "Lullwick can’t reach systemd-logind: this session has no system bus. Run Lullwick inside your desktop "
              "session.");

    LinuxReading absent = baseReading(SourceStatus::State::read);
    absent.sources[0].state = SourceStatus::State::absent;
    EXPECT_EQ(readingError(absent), "Couldn’t reach the system’s power service (systemd-logind): nothing on the "
                                    "system bus answers as org.freedesktop.login1.");

    LinuxReading failed = baseReading();
    failed.sources[0] = {SourceId::logind, SourceStatus::State::failed, "Connection timed out"};
    EXPECT_EQ(readingError(failed),
              "The system’s power service (systemd-logind) didn’t answer: Connection timed out.");

    LinuxReading gnomeFailed = baseReading(SourceStatus::State::failed);
    EXPECT_EQ(readingError(gnomeFailed), std::nullopt);
}

// A source that is there but did not answer, or a session bus that could not be reached,
// is unseen: nothing found is then no all-clear. A source that is not running is not.
TEST(Unseen, FailedSourcesAndAnUnreachableSessionBus) {
    struct Case {
        const char* name;
        SourceStatus::State gnome;
        SourceStatus::State kde;
        std::optional<std::string> sessionBusError;
        std::vector<std::string> unseen;
        // By the names the rows give: those whose rows a watch keeps as last read.
        std::vector<std::string> unread;
    };
    using State = SourceStatus::State;
    const std::vector<std::string> desktops{"GNOME session", "KDE power management"};
    const std::vector<Case> cases{
        {"all read", State::read, State::read, std::nullopt, {}, {}},
        {"desktops not running", State::absent, State::absent, std::nullopt, {}, {}},
        {"GNOME failed", State::failed, State::absent, std::nullopt, {"GNOME session"}, {"GNOME session"}},
        {"both failed", State::failed, State::failed, std::nullopt, desktops, desktops},
        {"no session bus", State::absent, State::absent, "Connection timed out", {"the desktop session"}, desktops},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinuxReading reading = baseReading(c.gnome, c.kde);
        reading.sessionBusError = c.sessionBusError;
        const AssertionsSnapshot snapshot = classifyReading(reading);
        EXPECT_EQ(snapshot.unseen, c.unseen);
        EXPECT_EQ(snapshot.unreadSources, c.unread);
    }
}

TEST(Details, LogindTableHasTheColumnsOfSystemdInhibit) {
    LinuxReading reading = baseReading();
    reading.logindInhibitors = {
        {"sleep", "NetworkManager", "NetworkManager needs to turn off networks", "delay", 0, 812},
        {"handle-lid-switch", "alice", "External monitor attached", "block", 1000, 1822},
    };
    reading.processes = {{812, {"NetworkManager", std::nullopt, std::nullopt, 0}}};
    EXPECT_EQ(linuxdesktop::logindTable(reading),
              "WHO            UID  USER  PID  COMM           WHAT              WHY                                       MODE\n"
              "NetworkManager 0    root  812  NetworkManager sleep             NetworkManager needs to turn off networks delay\n"
              "alice          1000 alice 1822 n/a            handle-lid-switch External monitor attached                 block\n"
              "\n"
              "2 inhibitors listed.\n");
}

TEST(Details, SourcesNameWhatWasReadAndWhatFailed) {
    LinuxReading reading = baseReading(SourceStatus::State::failed);
    reading.sources[1].detail = "org.freedesktop.DBus.Error.UnknownMethod: no GetInhibitors";
    reading.sources[2] = {SourceId::kdePowerDevil, SourceStatus::State::read, "Plasma 6 interface"};
    reading.sessionBusError = std::nullopt;
    EXPECT_EQ(linuxdesktop::sourceLines(reading),
              (std::vector<std::string>{
                  "logind: read",
                  "GNOME session: couldn’t be read: org.freedesktop.DBus.Error.UnknownMethod: no GetInhibitors",
                  "KDE power management: read (Plasma 6 interface)"}));
}

}  // namespace
}  // namespace lullwick

namespace lullwick::linuxdesktop {
namespace {

// A catalogue entry names what the holder is; the holder's own reason still shows, in the
// window's row and the Summary report alike.
TEST(Rows, TheHoldersReasonStandsUnderACatalogueTitle) {
    LinuxReading reading = baseReading();
    reading.logindInhibitors = {{"sleep:idle", "Photo backup", "Copying 40 GB to the NAS", "block", 1000, 4242},
                                {"sleep", "NetworkManager", "Unknown reason", "delay", 0, 812}};
    reading.processes[4242].comm = "systemd-inhibit";
    reading.processes[812].comm = "NetworkManager";
    const AssertionsSnapshot snapshot = classifyReading(reading);
    ASSERT_EQ(snapshot.assertions.size(), 2u);
    const Assertion& backup = snapshot.assertions[0];
    EXPECT_EQ(backup.title(), "A command run with systemd-inhibit is keeping the computer awake");
    EXPECT_EQ(backup.reasonLine(), "“Copying 40 GB to the NAS”");
    // The name is the --who given, not the wrapped command: the explanation doesn't guess.
    EXPECT_FALSE(text::contains(backup.explanation().value_or(""), "command it wraps"));
    EXPECT_TRUE(text::contains(SummaryClipboard::text(snapshot, {}, {"en_US", "UTC"}),
                               "\n    Photo backup (pid 4242)—logind block lock on sleep, idle, process “systemd-inhibit”\n"
                               "    “Copying 40 GB to the NAS”\n"));
    // A reason that says nothing is not quoted.
    EXPECT_FALSE(snapshot.assertions[1].reasonLine().has_value());
}

}  // namespace
}  // namespace lullwick::linuxdesktop
