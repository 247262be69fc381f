// LinuxDesktopReader when a service is not there, answers wrongly or slowly, or a bus is
// missing: each source says so with the bus's words, and the rest are still read.
#include "linux/LinuxDesktopReader.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DesktopReaderTestSupport.h"
#include "support/LinuxBusFixture.h"

namespace lullwick::linuxbus {
namespace {

namespace fs = std::filesystem;
using linuxdesktop::KdeShape;
using linuxdesktop::LinuxReading;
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
using lullwick::testing::status;

constexpr const char* kManager = "org.freedesktop.login1.Manager";

// A service that is not running is simply not there: no error, nothing failed.
struct AbsentCase {
    // Becomes the last part of the test's name, so it has to be unique within the suite and made
    // of letters, digits or underscores, as GoogleTest demands.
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
    // Comparing the whole status also checks that the detail is empty. For KDE only the state is
    // compared.
    EXPECT_EQ(status(reading, SourceId::logind), (SourceStatus{SourceId::logind, c.logind, ""}));
    EXPECT_EQ(status(reading, SourceId::gnomeSession), (SourceStatus{SourceId::gnomeSession, c.gnome, ""}));
    EXPECT_EQ(status(reading, SourceId::kdePowerDevil).state, c.kde);
    // Both buses are running here even when no service is on them, so a missing service must not
    // be reported as a missing bus.
    EXPECT_FALSE(reading.systemBusError);
    EXPECT_FALSE(reading.sessionBusError);
    // Holds because the one case that reads KDE runs the Plasma 6 mock. A Plasma 5 case added to
    // the list would need its own expected shape.
    EXPECT_EQ(reading.kdeShape, c.kde == State::read ? KdeShape::plasma6 : KdeShape::none);
    if (c.logind == State::absent) {
        EXPECT_TRUE(reading.logindProperties.empty());
        EXPECT_FALSE(reading.canReboot);
    }
}

// The last argument builds the test name from the case, giving for example
// Sources/AbsentSourceTest.IsAbsentWithoutError/NoLogind.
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
    // Chooses which of the two KDE interfaces the mock offers. The logind and GNOME cases use
    // Plasma 6 and the KDE cases Plasma 5, so between them both shapes are read.
    Kde kde;
    std::function<void(LinuxBusFixture&)> breakIt;
    SourceId failing;
    // Each part must occur somewhere in the failed source's detail. The rest of the wording is
    // left open.
    std::vector<std::string> detailParts;
};

// The case by its name in test output, not as a memory dump.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FailingSourceTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailingSourceTest, IsFailedWithItsTextAndTheOthersAreRead) {
    const FailureCase& c = GetParam();
    LinuxBusFixture bus({.logind = true, .gnome = true, .kde = c.kde});
    // Every source gets exactly one entry, so the counts at the end can tell a source that was
    // read (1) from the one that failed (0).
    bus.setLogindInhibitors({kLogindRows[0]});
    const std::string firstGnome = bus.addGnomeInhibitor("firefox", "video-playing", 8);
    // The two Plasma versions report differently shaped rows, so the entry has to be set through
    // the call that matches the mock that was started.
    if (c.kde == Kde::plasma5) bus.setKdeInhibitions5({{"firefox", "Playing video"}});
    else bus.setKdeInhibitions6({kKde6Rows[0]});
    // Has to come after the inhibitors are added: GnomeInhibitorObjectFails breaks one method on
    // the object Inhibitor1, which is the one added above.
    c.breakIt(bus);

    TempDir dir;
    // The longest wait for one answer. It is far below the 5 s of the slow methods, so those cases
    // time out after about 0.4 s.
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
    // A failed source gives no rows at all, even when its list did arrive. In
    // LogindSessionsUnknownMethod ListInhibitors answers properly and only ListSessions fails, yet
    // no inhibitor is expected. GnomeInhibitorObjectFails is alike: GetInhibitors works, but one
    // object's GetReason does not.
    EXPECT_EQ(reading.logindInhibitors.size(), c.failing == SourceId::logind ? 0u : 1u);
    EXPECT_EQ(reading.gnomeInhibitors.size(), c.failing == SourceId::gnomeSession ? 0u : 1u);
    EXPECT_EQ(reading.kdeInhibitions.size(), c.failing == SourceId::kdePowerDevil ? 0u : 1u);
    // An error, a wrong type or a timeout from one service is that source's failure, and the bus
    // it sits on still counts as working.
    EXPECT_FALSE(reading.systemBusError);
    EXPECT_FALSE(reading.sessionBusError);
}

// Has to stay above the 4 s bound in the test. Otherwise a reading that waited for the slow answer
// could still pass.
const auto kSlow = std::chrono::milliseconds(5000);

INSTANTIATE_TEST_SUITE_P(
    Faults, FailingSourceTest,
    ::testing::Values(
        FailureCase{"LogindErrorReply", Kde::plasma6,
                    [](LinuxBusFixture& bus) {
                        // The detail is expected to name the method that was asked as well as the
                        // text of the error reply. The error's D-Bus name is not checked.
                        bus.makeMethodFail(Mock::logind, kManager, "ListInhibitors", "a(ssssuu)",
                                           "org.freedesktop.DBus.Error.AccessDenied", "Access denied by the test policy");
                    },
                    SourceId::logind, {"ListInhibitors", "Access denied by the test policy"}},
        FailureCase{"LogindWrongSignature", Kde::plasma6,
                    [](LinuxBusFixture& bus) {
                        // The reply is well formed but of the wrong type: an array of strings
                        // where an array of structs is wanted. The detail has to give both
                        // signatures, the one received and the one expected.
                        bus.makeMethodAnswer(Mock::logind, kManager, "ListInhibitors", "as", "['sleep', 'NetworkManager']");
                    },
                    SourceId::logind, {"ListInhibitors", "\"as\"", "a(ssssuu)"}},
        FailureCase{"LogindSessionsUnknownMethod", Kde::plasma6,
                    [](LinuxBusFixture& bus) {
                        // The service is there but lacks a method, so the source counts as failed
                        // and not as absent.
                        bus.makeMethodFail(Mock::logind, kManager, "ListSessions", "a(susso)",
                                           "org.freedesktop.DBus.Error.UnknownMethod", "Unknown method ListSessions");
                    },
                    SourceId::logind, {"ListSessions", "Unknown method ListSessions"}},
        FailureCase{"LogindTimesOut", Kde::plasma6,
                    [](LinuxBusFixture& bus) {
                        // No error text comes from the mock here. "timed out" describes the
                        // reader's own wait running out after 400 ms.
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
                        // The object path at the end limits the fault to one inhibitor, so
                        // GetInhibitors still lists it and the reading fails only on the follow-up
                        // question.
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
                        // Despite its name, NoReply is sent here as an immediate error reply, so
                        // its text is expected in the detail and not "timed out".
                        bus.makeMethodFail(Mock::kde, "org.kde.Solid.PowerManagement.PolicyAgent", "ListInhibitions",
                                           "a(ss)", "org.freedesktop.DBus.Error.NoReply", "PowerDevil did not reply");
                    },
                    SourceId::kdePowerDevil, {"ListInhibitions", "PowerDevil did not reply"}},
        FailureCase{"KdeWrongSignature", Kde::plasma5,
                    [](LinuxBusFixture& bus) {
                        // A dictionary of string pairs looks much like the expected a(ss), an
                        // array of string structs, but it is another D-Bus type and must be
                        // refused.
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

// Slow answers add up no further than the reading's own time limit: what was not read
// by then is named as not read, and what was read stands.
TEST(ReadingTimeLimit, EndsTheReadingAndNamesWhatWasNotRead) {
    LinuxBusFixture bus({.logind = true, .gnome = true, .kde = Kde::none});
    bus.setLogindInhibitors({kLogindRows[0]});
    // Each inhibitor is its own object with its own slow GetAppId, so no single answer is late and
    // only their sum, 10 × 0.4 s = 4 s, goes over the limit.
    for (int i = 0; i < 10; ++i) {
        const std::string path = bus.addGnomeInhibitor("app" + std::to_string(i), "busy", 8);
        bus.makeMethodSlow(Mock::gnome, "org.gnome.SessionManager.Inhibitor", "GetAppId", "s",
                           std::chrono::milliseconds(400), path);
    }
    TempDir dir;
    // The wait for one answer is set to 3 s, well above the 0.4 s each takes, so only the limit of
    // 1.5 s for the whole reading can end it.
    ReaderOptions options = isolated(dir, std::chrono::milliseconds(3000));
    options.readingTimeLimit = std::chrono::milliseconds(1500);
    const auto started = std::chrono::steady_clock::now();
    const LinuxReading reading = LinuxDesktopReader(options).read();
    // Ten answers of 0.4 s each, one after another in the mock, would take 4 s; each
    // question alone would wait up to 3 s.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2800));

    // The time GNOME uses up must not cost logind its result, so logind still has its one row.
    EXPECT_EQ(status(reading, SourceId::logind).state, State::read);
    EXPECT_EQ(reading.logindInhibitors.size(), 1u);
    const SourceStatus& gnome = status(reading, SourceId::gnomeSession);
    EXPECT_EQ(gnome.state, State::failed);
    // The limit of 1500 ms appears as "2 seconds", so the text gives whole seconds and does not
    // cut the half off. The curly apostrophe is part of the text and has to match exactly.
    EXPECT_THAT(gnome.detail, ::testing::HasSubstr("no answer within the reading’s time limit of 2 seconds"));
    // At 0.4 s each, about three answers fit into 1.5 s (1.2 s, with the fourth due at 1.6 s).
    // Even so, no partly read list is passed on.
    EXPECT_TRUE(reading.gnomeInhibitors.empty());
}

// A socket nobody listens on, or one that takes the connection and never says a word:
// either way the system bus is not there, and the reading says why without waiting.
struct NoSystemBusCase {
    const char* name;
    // True puts a listening socket at the address. False leaves the path without any file, so
    // connecting fails at once.
    bool silentListener;
    // The complete expected text, compared for equality both as the bus error and as logind's
    // detail.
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
        // The struct was zeroed and the copy stops one byte short of the array's end, so sun_path
        // always ends in a null byte.
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // The kernel completes connections up to the backlog without an accept() call. The client
        // therefore connects, sends its greeting and never gets an answer, which is the silent
        // case wanted here.
        ASSERT_EQ(::listen(listener, 8), 0);
    }
    // Set only after the fixture has been built and filled, so that the reader, not the fixture's
    // setup, meets the replaced address.
    const std::string target = "unix:path=" + socketPath.string();
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", target.c_str(), 1);  // the fixture puts it back

    TempDir dir;
    const auto started = std::chrono::steady_clock::now();
    const LinuxReading reading = LinuxDesktopReader(isolated(dir, std::chrono::milliseconds(300))).read();
    // The silent bus should cost about one wait of 300 ms, so 3 s leaves room for a slow machine
    // and still catches a reading that hangs.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    // Must stay open until the reading is done, and is closed before the ASSERT below, which would
    // leave the test early and leak the descriptor.
    if (listener >= 0) ::close(listener);

    ASSERT_TRUE(reading.systemBusError);
    EXPECT_EQ(*reading.systemBusError, c.error);
    // With the system bus missing, logind is failed and carries the bus's error. When the bus
    // works and only the service is missing, it is absent with no text.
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
    // Runs once the inhibitors are in place, and takes away either the session bus itself or the
    // means of finding it.
    std::function<void(LinuxBusFixture&)> removeIt;
};

// The case by its name in test output, not as a memory dump.
void PrintTo(const NoSessionCase& c, std::ostream* os) { *os << c.name; }

class NoSessionBusTest : public ::testing::TestWithParam<NoSessionCase> {};

TEST_P(NoSessionBusTest, LogindIsStillRead) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Copied into a string because the pointer from getenv may no longer be valid once the
    // environment is changed.
    const std::optional<std::string> savedRuntime = runtime ? std::optional<std::string>(runtime) : std::nullopt;
    // Puts the runtime folder back even when an ASSERT ends the test early, so later tests in the
    // same process still find it. It refers to savedRuntime, which is declared first and so
    // outlives it. Being declared before the bus, it runs after the fixture has been torn down.
    struct Restore {
        const std::optional<std::string>& value;
        ~Restore() {
            if (value) ::setenv("XDG_RUNTIME_DIR", value->c_str(), 1);
        }
    } restore{savedRuntime};
    LinuxBusFixture bus;
    bus.setLogindInhibitors({kLogindRows[4]});
    bus.addGnomeInhibitor("firefox", "video-playing", 8);
    // Has to follow the calls that fill the mocks, since adding a GNOME inhibitor needs the
    // session bus.
    GetParam().removeIt(bus);

    TempDir dir;
    const LinuxReading reading = LinuxDesktopReader(isolated(dir)).read();
    ASSERT_TRUE(reading.sessionBusError);
    // The two cases fail for different reasons, so the test only asks that there is some text.
    EXPECT_FALSE(reading.sessionBusError->empty());
    EXPECT_FALSE(reading.systemBusError);
    EXPECT_EQ(status(reading, SourceId::logind).state, State::read);
    EXPECT_EQ(reading.logindInhibitors, std::vector{kLogindRows[4]});
    // Unlike logind without its bus, the session sources are absent and not failed. The reason is
    // given once, in sessionBusError.
    EXPECT_EQ(status(reading, SourceId::gnomeSession), (SourceStatus{SourceId::gnomeSession, State::absent, ""}));
    EXPECT_EQ(status(reading, SourceId::kdePowerDevil), (SourceStatus{SourceId::kdePowerDevil, State::absent, ""}));
    EXPECT_TRUE(reading.gnomeInhibitors.empty());
}

// In "Stopped" the bus itself is gone. In "NoAddress" it is left running, but the environment no
// longer says where it is.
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

}  // namespace
}  // namespace lullwick::linuxbus
