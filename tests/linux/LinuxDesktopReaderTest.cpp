// LinuxDesktopReader against mock logind, GNOME and KDE services on private buses: every
// row of every source read as the service gives it.
#include "linux/LinuxDesktopReader.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DesktopReaderTestSupport.h"
#include "support/LinuxBusFixture.h"

namespace lullwick::linuxbus {
namespace {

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
using lullwick::testing::TempDir;
using lullwick::testing::isolated;
using lullwick::testing::kKde6Rows;
using lullwick::testing::kLogindRows;
using lullwick::testing::readUntil;
using lullwick::testing::status;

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

const std::vector<KdeInhibition> kKde6Expected = {
    {"firefox", "Playing video", 4u, true, "idle", "block", true},
    {"org.kde.discover", "Updating software", 1u, true, "sleep", "block", true},
    {"vlc", "Playing some media.", 5u, false, "sleep:idle", "block", true},
    {"steam", "Playing a game", 4u, true, "idle", "block", false},
};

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

}  // namespace
}  // namespace lullwick::linuxbus
