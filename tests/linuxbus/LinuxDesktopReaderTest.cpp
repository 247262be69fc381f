#include "linuxbus/LinuxDesktopReader.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

#include "linuxbus/ProcessAttribution.h"
#include "support/LinuxBusFixture.h"

namespace lullwick::linuxbus {
namespace {

namespace fs = std::filesystem;
using linuxdesktop::GnomeInhibitor;
using linuxdesktop::KdeInhibition;
using linuxdesktop::KdeShape;
using linuxdesktop::LinuxReading;
using linuxdesktop::LogindInhibitor;
using linuxdesktop::LogindProperty;
using linuxdesktop::LogindSession;
using linuxdesktop::SourceId;
using linuxdesktop::SourceStatus;
using testsupport::LinuxBusFixture;
using State = SourceStatus::State;
using Mock = LinuxBusFixture::Mock;
using Kde = LinuxBusFixture::Kde;

constexpr const char* kManager = "org.freedesktop.login1.Manager";

// The locks a GNOME laptop shows on an ordinary day, with a package update and a
// systemd-inhibit wrapped command on top.
const std::vector<LogindInhibitor> kLogindRows = {
    {"sleep", "NetworkManager", "NetworkManager needs to turn off networks", "delay", 0, 812},
    {"sleep", "ModemManager", "ModemManager needs to reset devices", "delay", 0, 845},
    {"sleep", "UPower", "Pause device polling", "delay", 0, 901},
    {"sleep", "GNOME Shell", "GNOME needs to lock the screen", "delay", 1000, 1711},
    {"handle-lid-switch", "gsd-power", "External monitor attached or configuration changed recently", "block", 1000, 2004},
    {"handle-power-key:handle-suspend-key:handle-hibernate-key", "gsd-media-keys", "GNOME handling keypresses", "block",
     1000, 2010},
    {"shutdown", "Unattended Upgrades Shutdown", "Stop ongoing upgrades or perform upgrades before shutdown", "delay", 0,
     733},
    {"shutdown:idle", "PackageKit", "Package Update in Progress", "block", 0, 3120},
    {"sleep:idle", "alice", "user session inhibited", "block", 1000, 1650},
    {"idle:sleep:shutdown", "rsync -a /home/alice /media/backup", "Unknown reason", "block", 1000, 4242},
};

struct GnomeRow {
    std::string appId;
    std::string reason;
    std::uint32_t flags;
};
const std::vector<GnomeRow> kGnomeRows = {
    {"firefox", "video-playing", 8},
    {"/usr/lib/chromium/chromium", "Playing video", 12},
    {"vlc", "Playing some media.", 12},
};

const std::vector<LinuxBusFixture::Kde6Row> kKde6Rows = {
    {"idle", "firefox", "Playing video", "block", 3},
    {"sleep", "org.kde.discover", "Updating software", "block", 3},
    {"sleep:idle", "vlc", "Playing some media.", "block", 2},
    {"idle", "steam", "Playing a game", "block", 1},
};

const std::vector<KdeInhibition> kKde6Expected = {
    {"firefox", "Playing video", 4u, true, "idle", "block", true},
    {"org.kde.discover", "Updating software", 1u, true, "sleep", "block", true},
    {"vlc", "Playing some media.", 5u, false, "sleep:idle", "block", true},
    {"steam", "Playing a game", 4u, true, "idle", "block", false},
};

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/lullwick-test-XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void writeFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Options that keep the machine's own /proc and desktop entries out of a comparison.
ReaderOptions isolated(const TempDir& dir, std::chrono::milliseconds timeout = std::chrono::milliseconds(2000)) {
    ReaderOptions options;
    options.callTimeout = timeout;
    options.procRoot = dir.path() / "proc";
    options.applicationDirs = {dir.path() / "applications"};
    options.nameKeys = {"Name"};
    fs::create_directories(options.procRoot);
    return options;
}

const SourceStatus& status(const LinuxReading& reading, SourceId id) {
    for (const SourceStatus& s : reading.sources) {
        if (s.id == id) return s;
    }
    throw std::runtime_error("source missing from the reading");
}

std::vector<SourceId> sourceOrder(const LinuxReading& reading) {
    std::vector<SourceId> ids;
    for (const SourceStatus& s : reading.sources) ids.push_back(s.id);
    return ids;
}

void seedAll(LinuxBusFixture& bus) {
    bus.setLogindInhibitors(kLogindRows);
    for (const GnomeRow& row : kGnomeRows) bus.addGnomeInhibitor(row.appId, row.reason, row.flags);
    bus.setKdeInhibitions6(kKde6Rows);
}

TEST(LinuxDesktopReaderTest, ReadsEveryRowOfAllThreeSourcesExactly) {
    LinuxBusFixture bus;
    seedAll(bus);
    bus.setLogindProperty("BlockInhibited", std::string("shutdown:sleep:idle:handle-power-key:handle-lid-switch"));
    bus.setLogindProperty("DelayInhibited", std::string("shutdown:sleep"));
    bus.setLogindProperty("InhibitDelayMaxUSec", std::uint64_t{5000000});
    bus.setLogindProperty("HandleLidSwitch", std::string("suspend"));
    bus.setLogindProperty("LidClosed", false);
    bus.setLogindProperty("OnExternalPower", true);
    bus.setLogindProperty("NCurrentSessions", std::uint64_t{2});
    bus.setLogindAnswer("CanReboot", "challenge");
    bus.addLogindSession("2", "seat0", 1000, "alice", true);
    bus.addLogindSession("c3", "seat0", 1001, "bob", false);

    TempDir dir;
    const LinuxReading reading = LinuxDesktopReader(isolated(dir)).read();

    EXPECT_EQ(sourceOrder(reading), (std::vector{SourceId::logind, SourceId::gnomeSession, SourceId::kdePowerDevil}));
    EXPECT_EQ(status(reading, SourceId::logind), (SourceStatus{SourceId::logind, State::read, ""}));
    EXPECT_EQ(status(reading, SourceId::gnomeSession), (SourceStatus{SourceId::gnomeSession, State::read, ""}));
    EXPECT_EQ(status(reading, SourceId::kdePowerDevil).state, State::read);
    EXPECT_FALSE(reading.systemBusError);
    EXPECT_FALSE(reading.sessionBusError);

    EXPECT_EQ(reading.logindInhibitors, kLogindRows);
    EXPECT_EQ(reading.logindProperties,
              (std::vector<LogindProperty>{
                  {"BlockInhibited", "shutdown:sleep:idle:handle-power-key:handle-lid-switch"},
                  {"DelayInhibited", "shutdown:sleep"},
                  {"InhibitDelayMaxUSec", "5000000"},
                  {"IdleAction", "ignore"},
                  {"IdleActionUSec", "1"},
                  {"IdleHint", "no"},
                  {"HandleLidSwitch", "suspend"},
                  {"LidClosed", "no"},
                  {"OnExternalPower", "yes"},
                  {"NCurrentSessions", "2"},
              }));
    EXPECT_EQ(reading.canReboot, "challenge");
    EXPECT_EQ(reading.canSuspend, "yes");
    EXPECT_EQ(reading.sessions, (std::vector<LogindSession>{
                                    {"2", 1000, "alice", "seat0", "/org/freedesktop/login1/session/2"},
                                    {"c3", 1001, "bob", "seat0", "/org/freedesktop/login1/session/c3"},
                                }));

    ASSERT_EQ(reading.gnomeInhibitors.size(), kGnomeRows.size());
    for (std::size_t i = 0; i < kGnomeRows.size(); ++i) {
        EXPECT_EQ(reading.gnomeInhibitors[i],
                  (GnomeInhibitor{"/org/gnome/SessionManager/Inhibitor" + std::to_string(i + 1), kGnomeRows[i].appId,
                                  kGnomeRows[i].reason, kGnomeRows[i].flags}));
    }
    EXPECT_EQ(reading.kdeShape, KdeShape::plasma6);
    EXPECT_EQ(reading.kdeInhibitions, kKde6Expected);

    // Every pid of the rows is there; none of them exists in the empty proc folder.
    ASSERT_EQ(reading.processes.size(), kLogindRows.size());
    for (const LogindInhibitor& row : kLogindRows) {
        ASSERT_TRUE(reading.processes.count(row.pid)) << row.pid;
        EXPECT_EQ(reading.processes.at(row.pid), linuxdesktop::ProcessFacts{}) << row.pid;
    }
    EXPECT_EQ(reading.ownUid, static_cast<std::uint32_t>(::getuid()));
    EXPECT_EQ(reading.userNames.at(0), "root");
}

}  // namespace
}  // namespace lullwick::linuxbus
