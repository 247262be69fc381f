// The GNOME list read from the real gnome-session, its inhibitors taken with the real
// gnome-session-inhibit: what GNOME users meet, not a stand-in written from its manual.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <string>
#include <vector>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "base/Text.h"
#include "linux/LinuxDesktopReader.h"
#include "linux/LinuxRestartRanking.h"
#include "linux/LinuxRows.h"
#include "model/SavedReading.h"
#include "support/LinuxBusFixture.h"
#include "support/RealServices.h"

namespace lullwick {
namespace {

using linuxdesktop::GnomeInhibitor;
using linuxdesktop::SourceId;
using linuxdesktop::SourceStatus;
using testsupport::LinuxBusFixture;
using testsupport::RealGnomeSession;

class RealGnome : public ::testing::Test {
protected:
    void SetUp() override {
        if (gnome.unavailable()) GTEST_SKIP() << *gnome.unavailable();
    }

    // The GNOME list as Lullwick reads it, in a fixed order: gnome-session lists its
    // inhibitors in no particular one.
    std::vector<GnomeInhibitor> gnomeList() const {
        const linuxdesktop::LinuxReading reading = linuxbus::LinuxDesktopReader().read();
        for (const SourceStatus& status : reading.sources) {
            if (status.id == SourceId::gnomeSession) {
                EXPECT_EQ(status.state, SourceStatus::State::read) << status.detail;
            }
        }
        std::vector<GnomeInhibitor> rows = reading.gnomeInhibitors;
        for (GnomeInhibitor& row : rows) row.objectPath.clear();  // cookies are random
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.appId < b.appId; });
        return rows;
    }

    // Only the buses: gnome-session itself is the real one.
    LinuxBusFixture buses{{.logind = false, .gnome = false, .kde = LinuxBusFixture::Kde::none}};
    RealGnomeSession gnome;
};

TEST_F(RealGnome, ReadsEachInhibitorWithItsReasonAndFlags) {
    ASSERT_TRUE(gnome.hold("org.example.Backup", "Copying 40 GB: to the NAS (x)", "idle:suspend"));
    ASSERT_TRUE(gnome.hold("org.gnome.TextEditor", "There are unsaved documents", "logout"));
    const std::vector<GnomeInhibitor> rows = gnomeList();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].appId, "org.example.Backup");
    EXPECT_EQ(rows[0].reason, "Copying 40 GB: to the NAS (x)");
    EXPECT_EQ(rows[0].flags, 4u | 8u);
    EXPECT_EQ(rows[1].appId, "org.gnome.TextEditor");
    EXPECT_EQ(rows[1].flags, 1u);

    // Released, it is gone from the next reading.
    ASSERT_TRUE(gnome.release("org.example.Backup"));
    const std::vector<GnomeInhibitor> after = gnomeList();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].appId, "org.gnome.TextEditor");
}

// Chromium-shaped and Flatpak-shaped requests as gnome-session passes them on: the path
// app id is named by the desktop entry that runs it, the Flatpak id by its exported entry,
// said to be a Flatpak.
TEST_F(RealGnome, PathAndFlatpakAppIdsAreNamedByTheirEntries) {
    testsupport::ScratchFolder folder("names");
    const std::filesystem::path root = folder.path();
    std::filesystem::create_directories(root / "opt/google/chrome");
    std::ofstream(root / "opt/google/chrome/google-chrome") << "#!/bin/sh\n";
    std::filesystem::create_directories(root / "bin");
    std::filesystem::create_symlink(root / "opt/google/chrome/google-chrome", root / "bin/google-chrome-stable");
    std::filesystem::create_directories(root / "share/applications");
    std::ofstream(root / "share/applications/google-chrome.desktop")
        << "[Desktop Entry]\nName=Google Chrome\nExec=" << (root / "bin/google-chrome-stable").string() << " %U\n";
    std::filesystem::create_directories(root / "flatpak/exports/share/applications");
    std::ofstream(root / "flatpak/exports/share/applications/org.mozilla.firefox.desktop")
        << "[Desktop Entry]\nName=Firefox\n";

    const std::string chrome = (root / "opt/google/chrome/chrome").string();
    ASSERT_TRUE(gnome.hold(chrome, "Playing video", "idle:suspend"));
    ASSERT_TRUE(gnome.hold("org.mozilla.firefox", "video-playing", "idle"));
    linuxbus::ReaderOptions options;
    options.applicationDirs = {root / "share/applications", root / "flatpak/exports/share/applications"};
    const AssertionsSnapshot snapshot = linuxdesktop::classifyReading(linuxbus::LinuxDesktopReader(options).read());
    std::vector<std::pair<std::string, std::string>> rows;
    for (const Assertion& row : snapshot.assertions) {
        if (row.source() == "GNOME session") rows.emplace_back(row.processName(), row.title());
    }
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::string>>{
                        {"Firefox (Flatpak)", "Firefox is playing a video"},
                        {"Google Chrome", "A web browser is playing a video"}}));
}

// The real xdg-screensaver keeping the screen on for a window, as mpv, caffeine and some
// games have it do: on GNOME it asks gnome-session with the window's title as app id and
// reason, and the window's id. Told as that window's, by its title, not as a program
// named "Event Tester". GNOME Shell, which xdg-screensaver looks for on the bus to know it
// is on GNOME, isn't run here: a stand-in owns its name.
TEST_F(RealGnome, XdgScreensaverForAWindowIsToldAsTheWindows) {
    if (::access("/usr/bin/xdg-screensaver", X_OK) != 0) GTEST_SKIP() << "xdg-utils is not installed";
    if (std::system("/usr/bin/perl -MNet::DBus -MX11::Protocol -e 1 2>/dev/null") != 0) {
        GTEST_SKIP() << "xdg-screensaver's Perl modules are not installed (libnet-dbus-perl, libx11-protocol-perl)";
    }
    testsupport::RealXWindow window;
    if (window.unavailable()) GTEST_SKIP() << *window.unavailable();
    window.run({"/usr/bin/python3", "-c",
                "import dbus, time\n"
                "bus = dbus.SessionBus()\n"
                "bus.request_name('org.gnome.ScreenSaver')\n"
                "print('owned', flush=True)\n"
                "time.sleep(600)\n"},
               "shell.log");
    for (int i = 0; i < 500 && std::system("/usr/bin/busctl --user status org.gnome.ScreenSaver >/dev/null 2>&1") != 0; ++i) {
        ::usleep(20000);
    }
    window.run({"/usr/bin/xdg-screensaver", "suspend", window.windowId()}, "xdg-screensaver.log",
               {{"XDG_CURRENT_DESKTOP", "GNOME"}, {"TMPDIR", "/tmp"}});
    std::vector<GnomeInhibitor> rows;
    for (int i = 0; i < 500 && rows.empty(); ++i) {
        rows = gnomeList();
        if (rows.empty()) ::usleep(20000);
    }
    ASSERT_EQ(rows.size(), 1u) << gnome.list();
    EXPECT_EQ(rows[0].appId, "Event Tester");
    EXPECT_EQ(rows[0].reason, "Event Tester");
    EXPECT_EQ(rows[0].flags, 8u);
    EXPECT_EQ(rows[0].toplevelXid, std::stoul(window.windowId(), nullptr, 16));

    const AssertionsSnapshot snapshot = linuxdesktop::classifyReading(linuxbus::LinuxDesktopReader().read());
    ASSERT_EQ(snapshot.assertions.size(), 1u);
    EXPECT_EQ(snapshot.assertions[0].title(), "A window is keeping the screen on: “Event Tester”");
    EXPECT_TRUE(text::contains(snapshot.assertions[0].explanation().value_or(""), "(window " + window.windowId() + ")"))
        << snapshot.assertions[0].explanation().value_or("");
}

// What `gnome-session-inhibit -l` printed, saved and opened, holds the rows the live
// reading has.
TEST_F(RealGnome, ItsOwnListingOpensAsTheSameRows) {
    ASSERT_TRUE(gnome.hold("org.example.Backup", "Copying 40 GB: to the NAS (x)", "idle:suspend"));
    ASSERT_TRUE(gnome.hold("org.gnome.TextEditor", "There are unsaved documents", "logout"));
    const std::string listing = gnome.list();
    const auto opened =
        savedreading::read(SavedFile{listing, Timestamp{}}, "gnome.txt", savedreading::savedReaders());
    ASSERT_TRUE(opened) << opened.error().message << "\n" << listing;
    std::vector<std::pair<std::string, std::string>> saved;
    for (const Assertion& row : opened.value().snapshot.assertions) {
        saved.emplace_back(std::string(row.processName()), std::string(row.namedReason().value_or("")));
    }
    std::sort(saved.begin(), saved.end());
    std::vector<std::pair<std::string, std::string>> live;
    for (const GnomeInhibitor& row : gnomeList()) live.emplace_back(row.appId, row.reason);
    EXPECT_EQ(saved, live);

    ASSERT_TRUE(gnome.release("org.example.Backup"));
    ASSERT_TRUE(gnome.release("org.gnome.TextEditor"));
    const auto none = savedreading::read(SavedFile{gnome.list(), Timestamp{}}, "none.txt", savedreading::savedReaders());
    ASSERT_TRUE(none) << none.error().message;
    EXPECT_TRUE(none.value().snapshot.assertions.empty());
}

}  // namespace
}  // namespace lullwick

namespace lullwick {
namespace {

// gnome-session copies a suspend inhibitor into one logind lock of its own; with both
// read, that copy is not counted again beside the application it stands for.
TEST(RealGnomeWithLogind, TheSessionsMirrorLockIsNotASecondBlocker) {
    LinuxBusFixture buses{{.logind = false, .gnome = false, .kde = LinuxBusFixture::Kde::none}};
    testsupport::RealLogind logind;
    if (logind.unavailable()) GTEST_SKIP() << *logind.unavailable();
    RealGnomeSession gnome;
    if (gnome.unavailable()) GTEST_SKIP() << *gnome.unavailable();

    ASSERT_TRUE(gnome.hold("org.example.Backup", "Copying 40 GB to the NAS", "idle:suspend"));
    // The mirror shows up in logind's list once gnome-session has taken it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (logind.list().find("user session inhibited") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(logind.list().find("user session inhibited"), std::string::npos) << logind.list();

    const linuxdesktop::LinuxReading reading = linuxbus::LinuxDesktopReader().read();
    const AssertionsSnapshot snapshot = linuxdesktop::classifyReading(reading);
    const std::vector<Assertion> system = snapshot.blockers(SleepKind::system);
    ASSERT_EQ(system.size(), 1u) << logind.list();
    EXPECT_EQ(system[0].processName(), "org.example.Backup");
}

// An app's logout inhibitor, mirrored by gnome-session into logind as a lock named after
// the session's user, read where the session bus can't be reached (an SSH login, a
// program started outside the session): the lock stands for the session's apps. Neither
// the Summary nor the Restart tab tells the user to end its holder, which is
// gnome-session, the session itself; and no card is titled with the user's name.
TEST(RealGnomeWithLogind, TheSessionsLockReadWithoutItsBusSpeaksForItsApps) {
    LinuxBusFixture buses{{.logind = false, .gnome = false, .kde = LinuxBusFixture::Kde::none}};
    testsupport::RealLogind logind;
    if (logind.unavailable()) GTEST_SKIP() << *logind.unavailable();
    RealGnomeSession gnome;
    if (gnome.unavailable()) GTEST_SKIP() << *gnome.unavailable();
    ASSERT_TRUE(gnome.hold("org.gnome.TextEditor", "There are unsaved documents", "logout"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (logind.list().find("user session inhibited") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(logind.list().find("user session inhibited"), std::string::npos) << logind.list();

    // The session bus out of reach for this one reading.
    const std::string sessionBus = ::getenv("DBUS_SESSION_BUS_ADDRESS");
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/lullwick-bus", 1);
    linuxbus::ReaderOptions options;
    options.inhibitDir = logind.inhibitDir();
    const linuxdesktop::LinuxReading reading = linuxbus::LinuxDesktopReader(options).read();
    ::setenv("DBUS_SESSION_BUS_ADDRESS", sessionBus.c_str(), 1);
    ASSERT_TRUE(reading.sessionBusError.has_value());

    const AssertionsSnapshot snapshot = linuxdesktop::classifyReading(reading);
    const Assertion* mirror = nullptr;
    for (const Assertion& row : snapshot.assertions) {
        if (row.namedReason() == "user session inhibited") mirror = &row;
    }
    ASSERT_NE(mirror, nullptr) << logind.list();
    EXPECT_EQ(mirror->title(), "Apps in your GNOME session are holding sleep off");
    EXPECT_TRUE(text::contains(mirror->callToAction().value_or(""), "Don’t end gnome-session itself"));
    EXPECT_FALSE(mirror->timeHeld().empty());

    linuxrestart::LinuxRestartEvidence evidence;
    evidence.reading = reading;
    const std::vector<RestartFinding> findings = linuxrestart::rankLinuxRestart(evidence);
    const RestartFinding* card = nullptr;
    for (const RestartFinding& finding : findings) {
        if (finding.source == "Shutdown lock") card = &finding;
    }
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->title, "Apps in your GNOME session asked to hold off restarting");
    EXPECT_TRUE(text::contains(card->detail, "process “gnome-session-binary”")) << card->detail;
    EXPECT_TRUE(text::contains(card->advice.value_or(""), "Don’t end gnome-session itself"));
    EXPECT_FALSE(text::contains(card->advice.value_or(""), "close the program that holds the lock"));
}

}  // namespace
}  // namespace lullwick
