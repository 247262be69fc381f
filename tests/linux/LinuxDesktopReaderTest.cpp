#include "linux/LinuxDesktopReader.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

#include "../support/TempDir.h"
#include "linux/ProcessAttribution.h"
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

using lullwick::testing::TempDir;

void writeFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Options that keep the machine's own /proc and desktop entries out of a comparison.
ReaderOptions isolated(const TempDir& dir, std::chrono::milliseconds timeout = std::chrono::milliseconds(2000)) {
    ReaderOptions options;
    options.callTimeout = timeout;
    options.procRoot = fs::path(dir.path()) / "proc";
    options.applicationDirs = {fs::path(dir.path()) / "applications"};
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
    bus.setLogindProperty("ScheduledShutdown", std::pair<std::string, std::uint64_t>{"reboot", 1766000000000000});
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
                  {"ScheduledShutdown", "reboot 1766000000000000"},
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
        EXPECT_EQ(reading.processes.at(row.pid), linuxdesktop::RunningProcess{}) << row.pid;
    }
    EXPECT_EQ(reading.ownUid, static_cast<std::uint32_t>(::getuid()));
    EXPECT_EQ(reading.userNames.at(0), "root");
}


// The KDE shape comes from what the PolicyAgent object declares, not from a guess.
struct KdeShapeCase {
    const char* name;
    Kde kde;
    KdeShape shape;
    const char* detail;
    std::vector<KdeInhibition> expected;
};

// The case by its name in test output, not as a memory dump.
void PrintTo(const KdeShapeCase& c, std::ostream* os) { *os << c.name; }

class KdeShapeTest : public ::testing::TestWithParam<KdeShapeCase> {};

TEST_P(KdeShapeTest, ChosenByIntrospection) {
    const KdeShapeCase& c = GetParam();
    LinuxBusFixture bus({.logind = false, .gnome = false, .kde = c.kde});
    if (c.kde == Kde::plasma5) {
        bus.setKdeInhibitions5({{"firefox", "Playing video"}, {"org.kde.discover", "Updating software"}});
    } else {
        bus.setKdeInhibitions6(kKde6Rows);
    }
    TempDir dir;
    const LinuxReading reading = LinuxDesktopReader(isolated(dir)).read();
    EXPECT_EQ(status(reading, SourceId::kdePowerDevil), (SourceStatus{SourceId::kdePowerDevil, State::read, c.detail}));
    EXPECT_EQ(reading.kdeShape, c.shape);
    EXPECT_EQ(reading.kdeInhibitions, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, KdeShapeTest,
    ::testing::Values(
        KdeShapeCase{"Plasma5", Kde::plasma5, KdeShape::plasma5, "Plasma 5 ListInhibitions",
                     {{"firefox", "Playing video", std::nullopt, true, "", "", true},
                      {"org.kde.discover", "Updating software", std::nullopt, true, "", "", true}}},
        KdeShapeCase{"Plasma6", Kde::plasma6, KdeShape::plasma6, "Plasma 6 RequestedInhibitions", kKde6Expected}),
    [](const auto& info) { return std::string(info.param.name); });

// A service that is not running is simply not there: no error, nothing failed.
struct AbsentCase {
    const char* name;
    LinuxBusFixture::Options options;
    State logind;
    State gnome;
    State kde;
};

// The case by its name in test output, not as a memory dump.
void PrintTo(const AbsentCase& c, std::ostream* os) { *os << c.name; }

class AbsentSourceTest : public ::testing::TestWithParam<AbsentCase> {};

TEST_P(AbsentSourceTest, IsAbsentWithoutError) {
    const AbsentCase& c = GetParam();
    LinuxBusFixture bus(c.options);
    TempDir dir;
    const LinuxReading reading = LinuxDesktopReader(isolated(dir)).read();
    EXPECT_EQ(status(reading, SourceId::logind), (SourceStatus{SourceId::logind, c.logind, ""}));
    EXPECT_EQ(status(reading, SourceId::gnomeSession), (SourceStatus{SourceId::gnomeSession, c.gnome, ""}));
    EXPECT_EQ(status(reading, SourceId::kdePowerDevil).state, c.kde);
    EXPECT_FALSE(reading.systemBusError);
    EXPECT_FALSE(reading.sessionBusError);
    EXPECT_EQ(reading.kdeShape, c.kde == State::read ? KdeShape::plasma6 : KdeShape::none);
    if (c.logind == State::absent) {
        EXPECT_TRUE(reading.logindProperties.empty());
        EXPECT_FALSE(reading.canReboot);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, AbsentSourceTest,
    ::testing::Values(
        AbsentCase{"NothingRunning", {.logind = false, .gnome = false, .kde = Kde::none}, State::absent, State::absent,
                   State::absent},
        AbsentCase{"OnlyLogind", {.logind = true, .gnome = false, .kde = Kde::none}, State::read, State::absent,
                   State::absent},
        AbsentCase{"NoLogind", {.logind = false, .gnome = true, .kde = Kde::plasma6}, State::absent, State::read,
                   State::read}),
    [](const auto& info) { return std::string(info.param.name); });

// A source that answers wrongly is failed with the bus's words; the others are read,
// and a source that hangs does not hold the reading up.
struct FailureCase {
    const char* name;
    Kde kde;
    std::function<void(LinuxBusFixture&)> breakIt;
    SourceId failing;
    std::vector<std::string> detailParts;
};

// The case by its name in test output, not as a memory dump.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FailingSourceTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailingSourceTest, IsFailedWithItsTextAndTheOthersAreRead) {
    const FailureCase& c = GetParam();
    LinuxBusFixture bus({.logind = true, .gnome = true, .kde = c.kde});
    bus.setLogindInhibitors({kLogindRows[0]});
    const std::string firstGnome = bus.addGnomeInhibitor("firefox", "video-playing", 8);
    if (c.kde == Kde::plasma5) bus.setKdeInhibitions5({{"firefox", "Playing video"}});
    else bus.setKdeInhibitions6({kKde6Rows[0]});
    c.breakIt(bus);

    TempDir dir;
    const auto timeout = std::chrono::milliseconds(400);
    const auto started = std::chrono::steady_clock::now();
    const LinuxReading reading = LinuxDesktopReader(isolated(dir, timeout)).read();
    const auto took = std::chrono::steady_clock::now() - started;
    // The slow methods sleep for 5 s; the reading must not have waited for them.
    EXPECT_LT(took, std::chrono::seconds(4));

    const SourceStatus& failed = status(reading, c.failing);
    EXPECT_EQ(failed.state, State::failed);
    for (const std::string& part : c.detailParts) EXPECT_THAT(failed.detail, ::testing::HasSubstr(part));

    for (SourceId other : {SourceId::logind, SourceId::gnomeSession, SourceId::kdePowerDevil}) {
        if (other != c.failing) {
            EXPECT_EQ(status(reading, other).state, State::read) << static_cast<int>(other);
        }
    }
    EXPECT_EQ(reading.logindInhibitors.size(), c.failing == SourceId::logind ? 0u : 1u);
    EXPECT_EQ(reading.gnomeInhibitors.size(), c.failing == SourceId::gnomeSession ? 0u : 1u);
    EXPECT_EQ(reading.kdeInhibitions.size(), c.failing == SourceId::kdePowerDevil ? 0u : 1u);
    EXPECT_FALSE(reading.systemBusError);
    EXPECT_FALSE(reading.sessionBusError);
}

// A list longer than the questions allowed in flight at once is read whole, in its order.
TEST(GnomeQuestions, ALongListIsReadWholeInOrder) {
    LinuxBusFixture bus({.logind = true, .gnome = true, .kde = Kde::none});
    std::vector<std::string> paths;
    for (int i = 0; i < 150; ++i) {
        paths.push_back(bus.addGnomeInhibitor("app" + std::to_string(i), "reason " + std::to_string(i), 4u + 4u * (i % 2)));
    }
    TempDir dir;
    const LinuxReading reading = LinuxDesktopReader(isolated(dir)).read();
    ASSERT_EQ(status(reading, SourceId::gnomeSession).state, State::read) << status(reading, SourceId::gnomeSession).detail;
    ASSERT_EQ(reading.gnomeInhibitors.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(i);
        const GnomeInhibitor& row = reading.gnomeInhibitors[i];
        EXPECT_EQ(row.objectPath, paths[i]);
        EXPECT_EQ(row.appId, "app" + std::to_string(i));
        EXPECT_EQ(row.reason, "reason " + std::to_string(i));
        EXPECT_EQ(row.flags, 4u + 4u * (i % 2));
    }
}

// Slow answers add up no further than the reading's own time limit: what was not read
// by then is named as not read, and what was read stands.
TEST(ReadingTimeLimit, EndsTheReadingAndNamesWhatWasNotRead) {
    LinuxBusFixture bus({.logind = true, .gnome = true, .kde = Kde::none});
    bus.setLogindInhibitors({kLogindRows[0]});
    for (int i = 0; i < 10; ++i) {
        const std::string path = bus.addGnomeInhibitor("app" + std::to_string(i), "busy", 8);
        bus.makeMethodSlow(Mock::gnome, "org.gnome.SessionManager.Inhibitor", "GetAppId", "s",
                           std::chrono::milliseconds(400), path);
    }
    TempDir dir;
    ReaderOptions options = isolated(dir, std::chrono::milliseconds(3000));
    options.readingTimeLimit = std::chrono::milliseconds(1500);
    const auto started = std::chrono::steady_clock::now();
    const LinuxReading reading = LinuxDesktopReader(options).read();
    // Ten answers of 0.4 s each, one after another in the mock, would take 4 s; each
    // question alone would wait up to 3 s.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2800));

    EXPECT_EQ(status(reading, SourceId::logind).state, State::read);
    EXPECT_EQ(reading.logindInhibitors.size(), 1u);
    const SourceStatus& gnome = status(reading, SourceId::gnomeSession);
    EXPECT_EQ(gnome.state, State::failed);
    EXPECT_THAT(gnome.detail, ::testing::HasSubstr("no answer within the reading’s time limit of 2 seconds"));
    EXPECT_TRUE(reading.gnomeInhibitors.empty());
}

const auto kSlow = std::chrono::milliseconds(5000);

INSTANTIATE_TEST_SUITE_P(
    Faults, FailingSourceTest,
    ::testing::Values(
        FailureCase{"LogindErrorReply", Kde::plasma6,
                    [](LinuxBusFixture& bus) {
                        bus.makeMethodFail(Mock::logind, kManager, "ListInhibitors", "a(ssssuu)",
                                           "org.freedesktop.DBus.Error.AccessDenied", "Access denied by the test policy");
                    },
                    SourceId::logind, {"ListInhibitors", "Access denied by the test policy"}},
        FailureCase{"LogindWrongSignature", Kde::plasma6,
                    [](LinuxBusFixture& bus) {
                        bus.makeMethodAnswer(Mock::logind, kManager, "ListInhibitors", "as", "['sleep', 'NetworkManager']");
                    },
                    SourceId::logind, {"ListInhibitors", "\"as\"", "a(ssssuu)"}},
        FailureCase{"LogindSessionsUnknownMethod", Kde::plasma6,
                    [](LinuxBusFixture& bus) {
                        bus.makeMethodFail(Mock::logind, kManager, "ListSessions", "a(susso)",
                                           "org.freedesktop.DBus.Error.UnknownMethod", "Unknown method ListSessions");
                    },
                    SourceId::logind, {"ListSessions", "Unknown method ListSessions"}},
        FailureCase{"LogindTimesOut", Kde::plasma6,
                    [](LinuxBusFixture& bus) {
                        bus.makeMethodSlow(Mock::logind, kManager, "ListInhibitors", "a(ssssuu)", kSlow);
                    },
                    SourceId::logind, {"ListInhibitors", "timed out"}},
        FailureCase{"GnomeErrorReply", Kde::plasma6,
                    [](LinuxBusFixture& bus) {
                        bus.makeMethodFail(Mock::gnome, "org.gnome.SessionManager", "GetInhibitors", "ao",
                                           "org.freedesktop.DBus.Error.Failed", "Session manager is shutting down");
                    },
                    SourceId::gnomeSession, {"GetInhibitors", "Session manager is shutting down"}},
        FailureCase{"GnomeInhibitorObjectFails", Kde::plasma6,
                    [](LinuxBusFixture& bus) {
                        bus.makeMethodFail(Mock::gnome, "org.gnome.SessionManager.Inhibitor", "GetReason", "s",
                                           "org.freedesktop.DBus.Error.Failed", "Reason not available",
                                           "/org/gnome/SessionManager/Inhibitor1");
                    },
                    SourceId::gnomeSession, {"GetReason", "Reason not available"}},
        FailureCase{"GnomeTimesOut", Kde::plasma6,
                    [](LinuxBusFixture& bus) {
                        bus.makeMethodSlow(Mock::gnome, "org.gnome.SessionManager", "GetInhibitors", "ao", kSlow);
                    },
                    SourceId::gnomeSession, {"GetInhibitors", "timed out"}},
        FailureCase{"KdeErrorReply", Kde::plasma5,
                    [](LinuxBusFixture& bus) {
                        bus.makeMethodFail(Mock::kde, "org.kde.Solid.PowerManagement.PolicyAgent", "ListInhibitions",
                                           "a(ss)", "org.freedesktop.DBus.Error.NoReply", "PowerDevil did not reply");
                    },
                    SourceId::kdePowerDevil, {"ListInhibitions", "PowerDevil did not reply"}},
        FailureCase{"KdeWrongSignature", Kde::plasma5,
                    [](LinuxBusFixture& bus) {
                        bus.makeMethodAnswer(Mock::kde, "org.kde.Solid.PowerManagement.PolicyAgent", "ListInhibitions",
                                             "a{ss}", "{'firefox': 'Playing video'}");
                    },
                    SourceId::kdePowerDevil, {"ListInhibitions", "a{ss}"}},
        FailureCase{"KdeTimesOut", Kde::plasma5,
                    [](LinuxBusFixture& bus) {
                        bus.makeMethodSlow(Mock::kde, "org.kde.Solid.PowerManagement.PolicyAgent", "ListInhibitions",
                                           "a(ss)", kSlow);
                    },
                    SourceId::kdePowerDevil, {"ListInhibitions", "timed out"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A socket nobody listens on, or one that takes the connection and never says a word:
// either way the system bus is not there, and the reading says why without waiting.
struct NoSystemBusCase {
    const char* name;
    bool silentListener;
    const char* error;
};

// The case by its name in test output, not as a memory dump.
void PrintTo(const NoSystemBusCase& c, std::ostream* os) { *os << c.name; }

class NoSystemBusTest : public ::testing::TestWithParam<NoSystemBusCase> {};

TEST_P(NoSystemBusTest, SaysSoAndStillReadsTheSessionBus) {
    const NoSystemBusCase& c = GetParam();
    LinuxBusFixture bus({.logind = false, .gnome = true, .kde = Kde::none});
    bus.addGnomeInhibitor("firefox", "video-playing", 8);
    const fs::path socketPath = bus.directory() / "silent-socket";
    int listener = -1;
    if (c.silentListener) {
        listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(listener, 8), 0);
    }
    const std::string target = "unix:path=" + socketPath.string();
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", target.c_str(), 1);  // the fixture puts it back

    TempDir dir;
    const auto started = std::chrono::steady_clock::now();
    const LinuxReading reading = LinuxDesktopReader(isolated(dir, std::chrono::milliseconds(300))).read();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    if (listener >= 0) ::close(listener);

    ASSERT_TRUE(reading.systemBusError);
    EXPECT_EQ(*reading.systemBusError, c.error);
    EXPECT_EQ(status(reading, SourceId::logind), (SourceStatus{SourceId::logind, State::failed, c.error}));
    EXPECT_EQ(status(reading, SourceId::gnomeSession).state, State::read);
    EXPECT_EQ(reading.gnomeInhibitors.size(), 1u);
    EXPECT_FALSE(reading.sessionBusError);
}

INSTANTIATE_TEST_SUITE_P(Buses, NoSystemBusTest,
                         ::testing::Values(NoSystemBusCase{"NoSocket", false, "this session has no system bus"},
                                           NoSystemBusCase{"SilentListener", true, "the system bus didn’t answer in time"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct NoSessionCase {
    const char* name;
    std::function<void(LinuxBusFixture&)> removeIt;
};

// The case by its name in test output, not as a memory dump.
void PrintTo(const NoSessionCase& c, std::ostream* os) { *os << c.name; }

class NoSessionBusTest : public ::testing::TestWithParam<NoSessionCase> {};

TEST_P(NoSessionBusTest, LogindIsStillRead) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::optional<std::string> savedRuntime = runtime ? std::optional<std::string>(runtime) : std::nullopt;
    struct Restore {
        const std::optional<std::string>& value;
        ~Restore() {
            if (value) ::setenv("XDG_RUNTIME_DIR", value->c_str(), 1);
        }
    } restore{savedRuntime};
    LinuxBusFixture bus;
    bus.setLogindInhibitors({kLogindRows[4]});
    bus.addGnomeInhibitor("firefox", "video-playing", 8);
    GetParam().removeIt(bus);

    TempDir dir;
    const LinuxReading reading = LinuxDesktopReader(isolated(dir)).read();
    ASSERT_TRUE(reading.sessionBusError);
    EXPECT_FALSE(reading.sessionBusError->empty());
    EXPECT_FALSE(reading.systemBusError);
    EXPECT_EQ(status(reading, SourceId::logind).state, State::read);
    EXPECT_EQ(reading.logindInhibitors, std::vector{kLogindRows[4]});
    EXPECT_EQ(status(reading, SourceId::gnomeSession), (SourceStatus{SourceId::gnomeSession, State::absent, ""}));
    EXPECT_EQ(status(reading, SourceId::kdePowerDevil), (SourceStatus{SourceId::kdePowerDevil, State::absent, ""}));
    EXPECT_TRUE(reading.gnomeInhibitors.empty());
}

INSTANTIATE_TEST_SUITE_P(Buses, NoSessionBusTest,
                         ::testing::Values(NoSessionCase{"Stopped", [](LinuxBusFixture& bus) { bus.stopSessionBus(); }},
                                           NoSessionCase{"NoAddress",
                                                         [](LinuxBusFixture&) {
                                                             // Neither an address nor a runtime folder to
                                                             // find the user bus in.
                                                             ::setenv("DBUS_SESSION_BUS_ADDRESS", "", 1);
                                                             ::unsetenv("XDG_RUNTIME_DIR");
                                                         }}),
                         [](const auto& info) { return std::string(info.param.name); });

// A child process in its own process group, ended with the whole group by its pid.
class ChildProcess {
public:
    explicit ChildProcess(std::vector<std::string> argv) {
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::setpgid(0, 0);
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        ::setpgid(m_pid, m_pid);
    }
    ~ChildProcess() { stop(); }
    pid_t pid() const { return m_pid; }
    void stop() {
        if (m_pid <= 0) return;
        ::kill(-m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};

// Reads until `done` holds or five seconds pass; the last reading either way.
LinuxReading readUntil(const ReaderOptions& options, const std::function<bool(const LinuxReading&)>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    LinuxReading reading = LinuxDesktopReader(options).read();
    while (!done(reading) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        reading = LinuxDesktopReader(options).read();
    }
    return reading;
}

// logind's and GNOME's releases are read from the real services (RealLogindTest,
// RealGnomeSessionTest); Plasma 6.5's list is not in Debian, so its stand-in shows it.
TEST(LinuxDesktopReaderTest, AKde6InhibitionReleasedBetweenTwoReadsIsGone) {
    LinuxBusFixture bus({.logind = false, .gnome = false, .kde = Kde::plasma6});
    TempDir dir;
    const ReaderOptions options = isolated(dir);
    bus.setKdeInhibitions6({kKde6Rows[0], kKde6Rows[1]});
    const LinuxReading before = LinuxDesktopReader(options).read();
    EXPECT_EQ(before.kdeInhibitions.size(), 2u);

    bus.setKdeInhibitions6({kKde6Rows[1]});
    const LinuxReading after = readUntil(options, [](const LinuxReading& r) { return r.kdeInhibitions.size() == 1; });
    EXPECT_EQ(after.kdeInhibitions, std::vector{kKde6Expected[1]});
    EXPECT_EQ(status(after, SourceId::kdePowerDevil).state, State::read);
}

// An inhibitor let go after GetInhibitors listed it but before it was asked about.
TEST(LinuxDesktopReaderTest, AGnomeInhibitorGoneBeforeItsQuestionsIsLeftOut) {
    LinuxBusFixture bus({.logind = false, .gnome = true, .kde = Kde::none});
    bus.addGnomeInhibitor("vlc", "Playing some media.", 12);
    bus.makeMethodAnswer(Mock::gnome, "org.gnome.SessionManager", "GetInhibitors", "ao",
                         "dbus.Array(['/org/gnome/SessionManager/Inhibitor9', '/org/gnome/SessionManager/Inhibitor1'], "
                         "signature='o')");
    TempDir dir;
    const LinuxReading reading = LinuxDesktopReader(isolated(dir)).read();
    EXPECT_EQ(status(reading, SourceId::gnomeSession).state, State::read);
    EXPECT_EQ(reading.gnomeInhibitors,
              (std::vector<GnomeInhibitor>{{"/org/gnome/SessionManager/Inhibitor1", "vlc", "Playing some media.", 12}}));
}

TEST(LinuxDesktopReaderTest, AttributesARealChildProcess) {
    LinuxBusFixture bus({.logind = true, .gnome = false, .kde = Kde::none});
    ChildProcess child({"/bin/sleep", "30"});
    const auto pid = static_cast<std::uint32_t>(child.pid());
    bus.setLogindInhibitors({{"sleep", "sleep 30", "Unknown reason", "block", static_cast<std::uint32_t>(::getuid()), pid}});

    ReaderOptions options;
    options.applicationDirs = {"/nonexistent"};
    // The child may still be between fork and exec: wait for its own name.
    const LinuxReading reading = readUntil(options, [&](const LinuxReading& r) {
        return r.processes.count(pid) && r.processes.at(pid).comm == "sleep";
    });
    ASSERT_TRUE(reading.processes.count(pid));
    const linuxdesktop::RunningProcess& facts = reading.processes.at(pid);
    EXPECT_EQ(facts.comm, "sleep");
    EXPECT_EQ(facts.uid, static_cast<std::uint32_t>(::getuid()));
    EXPECT_EQ(reading.userNames.count(reading.ownUid) != 0, userName(reading.ownUid).has_value());
    if (auto own = userName(reading.ownUid)) {
        EXPECT_EQ(reading.userNames.at(reading.ownUid), *own);
    }

    // Once it has ended, nothing is made up for it.
    child.stop();
    const LinuxReading gone = LinuxDesktopReader(options).read();
    ASSERT_TRUE(gone.processes.count(pid));
    EXPECT_EQ(gone.processes.at(pid), linuxdesktop::RunningProcess{});
}

// Who a pid is, from a proc folder and applications folder the test writes.
TEST(LinuxDesktopReaderTest, AttributesFromProcAndDesktopEntries) {
    TempDir dir;
    ReaderOptions options = isolated(dir);
    options.nameKeys = nameKeysForLocale("de_DE.UTF-8");
    const fs::path apps = fs::path(dir.path()) / "applications";
    writeFile(apps / "firefox.desktop",
              "[Desktop Entry]\nType=Application\nName=Firefox\nName[de]=Firefox-Webbrowser\nExec=firefox %u\n");
    writeFile(apps / "org.gnome.Totem.desktop", "[Desktop Entry]\nName=Videos\n");
    writeFile(apps / "gnome-terminal.desktop", "[Desktop Entry]\nName=Terminal\n");
    writeFile(apps / "org.mozilla.firefox.desktop", "[Desktop Entry]\nName=Firefox\\s(Flatpak)\n");
    writeFile(apps / "org.kde.konsole.desktop", "# KDE\n[Desktop Entry]\nName=Konsole\n");
    writeFile(apps / "broken.desktop", "Name=Not in any group\n[Other]\nName=Wrong group\n");
    writeFile(apps / "chromium.desktop", "[Desktop Entry]\nName=Chromium\n");
    writeFile(fs::path(dir.path()) / "secret.desktop", "[Desktop Entry]\nName=Outside the folder\n");

    struct ProcCase {
        std::uint32_t pid;
        std::optional<std::string> comm;    // absent: no comm file
        std::optional<std::string> cgroup;  // absent: no cgroup file
        linuxdesktop::RunningProcess expected;
    };
    const auto me = static_cast<std::uint32_t>(::getuid());
    const std::string user = "0::/user.slice/user-1000.slice/user@1000.service/app.slice/";
    const std::vector<ProcCase> cases = {
        {4121, "firefox\n", user + "app-gnome-firefox-4121.scope\n",
         {"firefox", "firefox", "Firefox-Webbrowser", me}},
        {5120, "totem\n", user + "app-gnome-org.gnome.Totem-5120.scope\n", {"totem", "org.gnome.Totem", "Videos", me}},
        {4242, "gnome-terminal-\n", user + "app-gnome-gnome\\x2dterminal-4242.scope\n",
         {"gnome-terminal-", "gnome-terminal", "Terminal", me}},
        {8123, "firefox-bin\n", user + "app-flatpak-org.mozilla.firefox-8123.scope\n",
         {"firefox-bin", "org.mozilla.firefox", "Firefox (Flatpak)", me}},
        {6001, "konsole\n", user + "app-org.kde.konsole@3b2f1a.service\n",
         {"konsole", "org.kde.konsole", "Konsole", me}},
        {6002, "dolphin\n", user + "app-org.kde.dolphin-8d1e2f.scope\n", {"dolphin", "org.kde.dolphin", std::nullopt, me}},
        {7001, "broken\n", user + "app-gnome-broken-7001.scope\n", {"broken", "broken", std::nullopt, me}},
        {7002, std::nullopt, user + "app-gnome-firefox-7002.scope\n", {std::nullopt, "firefox", "Firefox-Webbrowser", me}},
        {812, "NetworkManager\n", "0::/system.slice/NetworkManager.service\n", {"NetworkManager", std::nullopt, std::nullopt, me}},
        {1650, "gnome-session-b\n", std::nullopt, {"gnome-session-b", std::nullopt, std::nullopt, me}},
        {9999, std::nullopt, std::nullopt, {}},  // gone: no folder at all
    };
    std::vector<LogindInhibitor> rows;
    for (const ProcCase& c : cases) {
        rows.push_back({"sleep", "who", "why", "block", 1000, c.pid});
        if (c.pid == 9999) continue;
        const fs::path pidDir = options.procRoot / std::to_string(c.pid);
        fs::create_directories(pidDir);
        if (c.comm) writeFile(pidDir / "comm", *c.comm);
        if (c.cgroup) writeFile(pidDir / "cgroup", *c.cgroup);
    }
    LinuxBusFixture bus({.logind = true, .gnome = true, .kde = Kde::plasma5});
    bus.setLogindInhibitors(rows);
    bus.addGnomeInhibitor("firefox", "video-playing", 8);
    bus.addGnomeInhibitor("/usr/lib/chromium/chromium", "Playing video", 12);
    bus.addGnomeInhibitor("org.gnome.Totem", "Playing a video", 12);
    bus.addGnomeInhibitor("My SDL application", "Playing a game", 8);
    bus.addGnomeInhibitor("../secret", "Reaching outside", 8);
    bus.setKdeInhibitions5({{"org.kde.konsole", "Running a long job"}, {"broken", "Malformed entry"}});

    const LinuxReading reading = LinuxDesktopReader(options).read();
    ASSERT_EQ(reading.processes.size(), cases.size());
    for (const ProcCase& c : cases) {
        SCOPED_TRACE(c.pid);
        ASSERT_TRUE(reading.processes.count(c.pid));
        EXPECT_EQ(reading.processes.at(c.pid), c.expected);
    }
    EXPECT_EQ(reading.appDisplayNames, (std::map<std::string, std::string>{
                                           {"firefox", "Firefox-Webbrowser"},
                                           {"/usr/lib/chromium/chromium", "Chromium"},
                                           {"org.gnome.Totem", "Videos"},
                                           {"org.kde.konsole", "Konsole"},
                                       }));
}

}  // namespace
}  // namespace lullwick::linuxbus
