// logind's locks read from the real systemd-logind, taken with the real systemd-inhibit:
// what every Linux user's reading starts from.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "linux/LinuxDesktopReader.h"
#include "linux/LinuxRows.h"
#include "model/SavedReading.h"
#include "support/LinuxBusFixture.h"
#include "support/RealServices.h"

namespace lullwick {
namespace {

using linuxdesktop::LogindInhibitor;
using linuxdesktop::SourceId;
using linuxdesktop::SourceStatus;
using testsupport::LinuxBusFixture;
using testsupport::RealLogind;

class RealLogindTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (logind.unavailable()) GTEST_SKIP() << *logind.unavailable();
    }

    linuxdesktop::LinuxReading read() const {
        const linuxdesktop::LinuxReading reading = linuxbus::LinuxDesktopReader().read();
        EXPECT_EQ(reading.sources.at(0).id, SourceId::logind);
        EXPECT_EQ(reading.sources.at(0).state, SourceStatus::State::read) << reading.sources.at(0).detail;
        return reading;
    }

    static const LogindInhibitor* byWho(const linuxdesktop::LinuxReading& reading, const std::string& who) {
        for (const LogindInhibitor& row : reading.logindInhibitors) {
            if (row.who == who) return &row;
        }
        return nullptr;
    }

    // Only the buses: logind itself is the real one.
    LinuxBusFixture buses{{.logind = false, .gnome = false, .kde = LinuxBusFixture::Kde::none}};
    RealLogind logind;
};

TEST_F(RealLogindTest, ReadsBlockAndDelayLocksAsSystemdInhibitTakesThem) {
    const pid_t backup = logind.hold("sleep:idle", "Photo backup", "Copying 40 GB to the NAS", "block");
    ASSERT_GT(backup, 0) << logind.lastFailure();
    ASSERT_GT(logind.hold("sleep", "Network helper", "Taking the network down", "delay"), 0);

    const linuxdesktop::LinuxReading reading = read();
    const LogindInhibitor* row = byWho(reading, "Photo backup");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->what, "sleep:idle");
    EXPECT_EQ(row->why, "Copying 40 GB to the NAS");
    EXPECT_EQ(row->mode, "block");
    EXPECT_EQ(row->pid, static_cast<std::uint32_t>(backup));
    EXPECT_EQ(reading.processes.at(row->pid).comm, "systemd-inhibit");

    // Filed: the command's lock blocks idle and all system sleep and keeps its own reason;
    // the delay lock is an expected helper.
    const AssertionsSnapshot snapshot = linuxdesktop::classifyReading(reading);
    const std::vector<Assertion> system = snapshot.blockers(SleepKind::system);
    ASSERT_EQ(system.size(), 1u);
    EXPECT_EQ(system[0].processName(), "Photo backup");
    EXPECT_EQ(system[0].reasonLine(), "“Copying 40 GB to the NAS”");
    bool helper = false;
    for (const Assertion& a : snapshot.assertions) helper = helper || (a.processName() == "Network helper" && a.expectedHelper);
    EXPECT_TRUE(helper);

    // Released, the lock is gone from the next reading.
    ASSERT_TRUE(logind.release("Photo backup"));
    EXPECT_EQ(byWho(read(), "Photo backup"), nullptr);
}

// What `systemd-inhibit --list` printed, with and without its legend, saved and opened,
// holds the locks the live reading has.
TEST_F(RealLogindTest, ItsOwnListingOpensAsTheSameLocks) {
    ASSERT_GT(logind.hold("sleep:idle", "Photo backup", "Copying 40 GB to the NAS", "block"), 0) << logind.lastFailure();
    ASSERT_GT(logind.hold("shutdown", "Nightly job", "Unknown reason", "delay"), 0);
    const linuxdesktop::LinuxReading live = read();
    for (const bool legend : {true, false}) {
        const std::string listing = logind.list(legend);
        SCOPED_TRACE(listing);
        const auto opened =
            savedreading::read(SavedFile{listing, Timestamp{}}, "inhibit.txt", savedreading::savedReaders());
        ASSERT_TRUE(opened) << opened.error().message;
        // Each lock as (who, pid, what, mode, why); the tool sorts its table, the bus does not.
        using Lock = std::tuple<std::string, Pid, std::string, std::string, std::string>;
        std::vector<Lock> saved;
        for (const Assertion& a : opened.value().snapshot.assertions) {
            saved.emplace_back(std::string(a.processName()), a.pid.value_or(0), std::string(a.type()), std::string(a.mode()),
                               std::string(a.namedReason().value_or("")));
        }
        std::vector<Lock> read;
        for (const LogindInhibitor& row : live.logindInhibitors) {
            read.emplace_back(row.who, static_cast<Pid>(row.pid), row.what, row.mode, row.why);
        }
        std::sort(saved.begin(), saved.end());
        std::sort(read.begin(), read.end());
        EXPECT_EQ(saved, read);
    }
}

// The test process in a mount namespace of its own, where settings are planted as a
// machine's own would be: a folder shows a file more, through a read-only overlay of a
// scratch folder over it. Everything the test starts sees them; the machine never does.
class PlantedSettings {
public:
    PlantedSettings() {
        m_before = ::open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC);
        m_root = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        m_folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_before < 0 || ::unshare(CLONE_NEWNS) != 0) {
            m_problem = std::string("cannot make a mount namespace: ") + std::strerror(errno);
        } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            m_problem = std::string("cannot make / private in a mount namespace: ") + std::strerror(errno);
        }
    }
    ~PlantedSettings() {
        // Going back takes the namespace's own root and folder: in a chroot, the chroot's
        // are taken again after.
        if (m_before >= 0 && ::setns(m_before, CLONE_NEWNS) == 0 && m_root >= 0 && ::fchdir(m_root) == 0 &&
            ::chroot(".") == 0 && m_folder >= 0) {
            ::fchdir(m_folder);
        }
        for (const int fd : {m_before, m_root, m_folder}) {
            if (fd >= 0) ::close(fd);
        }
    }
    PlantedSettings(const PlantedSettings&) = delete;
    PlantedSettings& operator=(const PlantedSettings&) = delete;

    const std::optional<std::string>& problem() const { return m_problem; }

    // `relative` (under `folder`) holds `text` from now on; empty, or why it could not.
    std::string plant(const std::string& folder, const std::string& relative, const std::string& text) {
        const std::filesystem::path layer = m_scratch / std::to_string(m_layers++);
        std::filesystem::create_directories((layer / relative).parent_path());
        std::ofstream(layer / relative) << text;
        const std::string options = "lowerdir=" + layer.string() + ":" + folder;
        if (::mount("overlay", folder.c_str(), "overlay", MS_RDONLY, options.c_str()) != 0) {
            return "cannot lay " + layer.string() + " over " + folder + ": " + std::strerror(errno);
        }
        return {};
    }

private:
    int m_before = -1;
    int m_root = -1;
    int m_folder = -1;
    std::optional<std::string> m_problem;
    testsupport::ScratchFolder m_scratch{"planted"};
    int m_layers = 0;
};

// The real logind runs with the test's settings, not the machine's: a setting planted
// where a machine keeps its own (unattended-upgrades' drop-in, which makes logind wait
// 30 s for delay locks, or logind.conf itself) is not read, and logind answers its default.
TEST(RealLogindSettings, TheMachinesOwnAreNotRead) {
    if (::geteuid() != 0) GTEST_SKIP() << "planting settings in a mount namespace needs root";
    if (!testsupport::rootIsAMountPoint()) GTEST_SKIP() << testsupport::kRootIsNoMountPoint;
    struct Place {
        const char* folder;
        const char* file;
    };
    const std::vector<Place> places{
        {"/usr/lib/systemd", "logind.conf.d/unattended-upgrades-logind-maxdelay.conf"},
        {"/etc/systemd", "logind.conf"},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(std::string(place.folder) + "/" + place.file);
        PlantedSettings planted;
        if (planted.problem()) GTEST_SKIP() << *planted.problem();
        ASSERT_EQ(planted.plant(place.folder, place.file, "[Login]\nInhibitDelayMaxSec=30\n"), "");
        std::ifstream check(std::string(place.folder) + "/" + place.file);
        std::string line;
        std::getline(check, line);
        ASSERT_EQ(line, "[Login]") << "the planted file is not there to be read";

        LinuxBusFixture buses{{.logind = false, .gnome = false, .kde = LinuxBusFixture::Kde::none}};
        RealLogind logind;
        if (logind.unavailable()) GTEST_SKIP() << *logind.unavailable();
        const linuxdesktop::LinuxReading reading = linuxbus::LinuxDesktopReader().read();
        std::string delay;
        for (const linuxdesktop::LogindProperty& property : reading.logindProperties) {
            if (property.name == "InhibitDelayMaxUSec") delay = property.value;
        }
        EXPECT_EQ(delay, "5000000");
    }
}

}  // namespace

// Another user's lock, taken as that user through the real polkitd (with a rule of the
// test's own that allows it): filed with the user's name and what overriding it asks.
TEST(RealLogindOtherUser, AnotherUsersLockSaysWhoseItIs) {
    LinuxBusFixture buses{{.logind = false, .gnome = false, .kde = LinuxBusFixture::Kde::none}};
    // Other users (polkitd runs as its own) may reach the buses' sockets, as on a real
    // system, but not list the folder.
    std::filesystem::permissions(buses.directory(), std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                                        std::filesystem::perms::others_exec);
    RealLogind logind({}, RealLogind::Polkit::allowLocks);
    if (logind.unavailable()) GTEST_SKIP() << *logind.unavailable();
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "no user nobody here";
    struct Case {
        const char* what;
        const char* who;
        const char* note;
    };
    const std::vector<Case> cases{
        {"sleep", "Render queue", "Held by another user (nobody): suspending will ask for a password."},
        {"shutdown", "Database backup", "Held by another user (nobody): restarting will ask for a password."},
    };
    for (const Case& c : cases) {
        ASSERT_GT(logind.holdAs(nobody->pw_uid, c.what, c.who, "Working overnight", "block"), 0) << logind.lastFailure();
    }

    const linuxdesktop::LinuxReading reading = linuxbus::LinuxDesktopReader().read();
    const AssertionsSnapshot snapshot = linuxdesktop::classifyReading(reading);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        const LogindInhibitor* row = nullptr;
        for (const LogindInhibitor& lock : reading.logindInhibitors) {
            if (lock.who == c.who) row = &lock;
        }
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->uid, nobody->pw_uid);
        bool filed = false;
        for (const Assertion& a : snapshot.assertions) {
            if (a.processName() != c.who) continue;
            filed = true;
            ASSERT_TRUE(a.note().has_value());
            EXPECT_EQ(*a.note(), c.note);
        }
        EXPECT_TRUE(filed);
    }
}

}  // namespace lullwick
