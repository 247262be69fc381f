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

#include <sys/wait.h>
#include <unistd.h>

#include "base/Text.h"
#include <cstdlib>
#include <fstream>

#include "linux/LinuxDesktopReader.h"
#include "linux/LinuxRestartRanking.h"
#include "linux/PackageLocks.h"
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

// The reader, looking at logind's lock files where the test's logind keeps them.
linuxbus::ReaderOptions options(const RealLogind& logind) {
    linuxbus::ReaderOptions options;
    options.inhibitDir = logind.inhibitDir();
    return options;
}

class RealLogindTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (logind.unavailable()) GTEST_SKIP() << *logind.unavailable();
    }

    linuxdesktop::LinuxReading read() const {
        const linuxdesktop::LinuxReading reading = linuxbus::LinuxDesktopReader(options(logind)).read();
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

// `systemd-inhibit --what=handle-lid-switch`, as people run it to keep a laptop going with
// the lid closed, and a kiosk's hold on the power key: logind itself counts them as no
// sleep lock (BlockInhibited names only the switch and the key), and neither is filed
// under any kind of sleep; each says what it changes, and since when.
TEST_F(RealLogindTest, LidAndKeyLocksBlockNoSleepAndSayWhatTheyChange) {
    ASSERT_GT(logind.hold("handle-lid-switch", "lid-open", "Keep running with the lid closed", "block"), 0)
        << logind.lastFailure();
    ASSERT_GT(logind.hold("handle-power-key", "kiosk", "Kiosk mode", "block"), 0) << logind.lastFailure();

    const linuxdesktop::LinuxReading reading = read();
    std::string blockInhibited;
    for (const auto& property : reading.logindProperties) {
        if (property.name == "BlockInhibited") blockInhibited = property.value;
    }
    EXPECT_EQ(blockInhibited, "handle-power-key:handle-lid-switch");

    const AssertionsSnapshot snapshot = linuxdesktop::classifyReading(reading);
    for (SleepKind kind : allSleepKinds) EXPECT_FALSE(snapshot.isBlocked(kind)) << kindTitle(kind);
    ASSERT_EQ(snapshot.nonBlockingAssertions().size(), 2u);
    for (const Assertion& row : snapshot.assertions) {
        SCOPED_TRACE(std::string(row.processName()));
        EXPECT_FALSE(row.expectedHelper);
        EXPECT_TRUE(text::contains(row.explanation().value_or(""), "It blocks no kind of sleep"));
        // Taken a moment ago, by logind's own record of it.
        EXPECT_TRUE(text::startsWith(row.timeHeld(), "00:00:0")) << row.timeHeld();
        EXPECT_EQ(row.note(), std::nullopt);
        const std::string_view title = row.processName() == "lid-open"
                                           ? "Closing the lid won’t put the computer to sleep"
                                           : "Pressing the power key is left to kiosk";
        EXPECT_EQ(row.title(), title);
    }
}

// A program that takes its lock and forks away from the process that took it (as a
// daemon does) leaves logind a pid that has ended; the lock lives on in the child that
// kept its reference. No packaged program does this on its own here, so a small
// stand-in does exactly that over the real bus: it asks logind for the lock, forks, and
// its first process ends.
TEST_F(RealLogindTest, ALockWhoseTakerForkedAwayNamesTheProcessThatKeptIt) {
    constexpr const char* kForksAway = R"(
import os, time, dbus
manager = dbus.Interface(dbus.SystemBus().get_object("org.freedesktop.login1", "/org/freedesktop/login1"),
                         "org.freedesktop.login1.Manager")
lock = manager.Inhibit("sleep", "backup-tool", "Copying 40 GB to the NAS", "block").take()
if os.fork() == 0:
    print(os.getpid(), flush=True)
    time.sleep(600)
)";
    const std::filesystem::path log = std::filesystem::temp_directory_path() / ("forks-away-" + std::to_string(::getpid()));
    const pid_t starter = logind.runInside({"/usr/bin/python3", "-c", kForksAway}, log.filename());
    ASSERT_GT(starter, 0);
    ASSERT_EQ(::waitpid(starter, nullptr, 0), starter);  // the starter ends, reaped as a shell would
    std::string kept;
    for (int i = 0; i < 500 && kept.empty(); ++i) {
        kept = logind.logOf(log.filename());
        if (kept.empty()) ::usleep(10000);
    }
    const std::uint32_t daemon = static_cast<std::uint32_t>(std::stoul(kept));

    const linuxdesktop::LinuxReading reading = read();
    const LogindInhibitor* row = byWho(reading, "backup-tool");
    ASSERT_NE(row, nullptr) << logind.list();
    EXPECT_EQ(row->pid, static_cast<std::uint32_t>(starter));  // what logind recorded
    const AssertionsSnapshot snapshot = linuxdesktop::classifyReading(reading);
    const std::vector<Assertion> system = snapshot.blockers(SleepKind::system);
    ASSERT_EQ(system.size(), 1u);
    EXPECT_EQ(system[0].pid, static_cast<Pid>(daemon));
    EXPECT_EQ(system[0].note(), "logind lists pid " + std::to_string(starter) +
                                    " for this lock, which has ended; python3 (pid " + std::to_string(daemon) +
                                    ") kept the lock and holds it now.");
    EXPECT_FALSE(system[0].timeHeld().empty());
    EXPECT_FALSE(text::contains(system[0].processLineRest(), "pid " + std::to_string(starter)))
        << system[0].processLineRest();
}

// The real apt-get installing a package whose set-up takes its time (a package of the
// test's own, its postinst a long sleep), inside logind's mount namespace on a copy of
// dpkg's database so the machine's is never touched: APT's shutdown lock, apt-get's
// hold on dpkg's front-end lock and dpkg's own hold on its lock are one package
// operation, one card, which says not to interrupt it; the Summary says the same.
// A package whose set-up takes its time (its postinst a long sleep), built in `folder`;
// its path. Installing it holds a package operation open as long as a test needs.
std::string slowPackage(const testsupport::ScratchFolder& folder) {
    const std::filesystem::path control = folder / "pkg/DEBIAN";
    std::filesystem::create_directories(control);
    std::ofstream(control / "control") << "Package: lullwick-test-slow\nVersion: 1.0\nArchitecture: all\n"
                                          "Maintainer: Lullwick tests <tests@lullwick.invalid>\n"
                                          "Description: takes its time to set up\n";
    std::ofstream(control / "postinst") << "#!/bin/sh\nexec sleep 600\n";
    std::filesystem::permissions(control / "postinst", std::filesystem::perms(0755));
    const std::string deb = (folder / "slow.deb").string();
    const std::string build = "/usr/bin/dpkg-deb --build " + (folder / "pkg").string() + " " + deb + " >/dev/null";
    return std::system(build.c_str()) == 0 ? deb : std::string();
}

// The shell lines that give logind's namespace a copy of dpkg's database and folders of
// its own for APT's and PackageKit's caches and the logs, so that installing there
// leaves the machine's untouched; the copy lives in `folder`.
std::string packageFoldersOfItsOwn(const testsupport::ScratchFolder& folder) {
    const std::string s = folder.path().string();
    return "set -e\n"
           "mkdir -p " + s + "/dpkg " + s + "/apt/archives/partial " + s + "/pk-lib " + s + "/pk-cache\n"
           "cp -a /var/lib/dpkg/. " + s + "/dpkg/\n"
           "mount --bind " + s + "/dpkg /var/lib/dpkg\n"
           "mount --bind " + s + "/apt /var/cache/apt\n"
           "mount --bind " + s + "/pk-lib /var/lib/PackageKit\n"
           "mount --bind " + s + "/pk-cache /var/cache/PackageKit\n"
           "mount -t tmpfs tmpfs /var/log\n";
}

// Waits until logind lists every one of `whys`.
bool listsAll(const RealLogind& logind, const std::vector<std::string>& whys) {
    for (int i = 0; i < 1500; ++i) {
        const std::string list = logind.list();
        if (std::all_of(whys.begin(), whys.end(), [&](const std::string& why) { return text::contains(list, why); })) {
            return true;
        }
        ::usleep(20000);
    }
    return false;
}

// The restart findings of a reading and of the package manager's lock files as logind's
// namespace has them; the ones that speak of the package operation.
std::vector<RestartFinding> packageFindings(const RealLogind& logind, const linuxdesktop::LinuxReading& reading) {
    linuxrestart::PackageLockPaths paths;
    for (std::string& file : paths.lockFiles) file = (logind.root() / file.substr(1)).string();
    linuxrestart::LinuxRestartEvidence evidence;
    evidence.reading = reading;
    evidence.packageLocks = linuxrestart::scanPackageLocks(paths);
    EXPECT_TRUE(evidence.packageLocks->locksReadable);
    EXPECT_FALSE(evidence.packageLocks->holders.empty());
    std::vector<RestartFinding> package;
    for (const RestartFinding& finding : linuxrestart::rankLinuxRestart(evidence)) {
        if (text::contains(finding.detail, "APT") || text::contains(finding.detail, "/var/lib/dpkg/") ||
            text::contains(finding.detail, "Package Update")) {
            package.push_back(finding);
        }
    }
    return package;
}

TEST_F(RealLogindTest, AptGetInstallingIsOnePackageOperationToLetFinish) {
    if (::access("/usr/bin/apt-get", X_OK) != 0 || ::access("/usr/bin/dpkg-deb", X_OK) != 0) {
        GTEST_SKIP() << "apt-get and dpkg-deb are not installed";
    }
    testsupport::ScratchFolder scratch("apt");
    const std::string deb = slowPackage(scratch);
    ASSERT_FALSE(deb.empty());
    logind.runInside({"/bin/sh", "-c", packageFoldersOfItsOwn(scratch) + "exec /usr/bin/apt-get install -y " + deb + "\n"},
                     "apt-get.log", {{"DEBIAN_FRONTEND", "noninteractive"}});
    ASSERT_TRUE(listsAll(logind, {"APT is installing or removing packages"})) << logind.logOf("apt-get.log") << logind.list();

    const linuxdesktop::LinuxReading reading = read();
    const std::vector<RestartFinding> found = packageFindings(logind, reading);
    std::vector<const RestartFinding*> package;
    for (const RestartFinding& finding : found) package.push_back(&finding);
    ASSERT_EQ(package.size(), 1u);
    SCOPED_TRACE(package[0]->detail);
    EXPECT_EQ(package[0]->title, "Packages are being installed or removed right now");
    EXPECT_TRUE(text::contains(package[0]->detail, "APT (pid "));
    EXPECT_TRUE(text::contains(package[0]->detail, "“APT is installing or removing packages”"));
    EXPECT_TRUE(text::contains(package[0]->detail, "apt-get (pid "));
    EXPECT_TRUE(text::contains(package[0]->advice.value_or(""), "Don’t interrupt it"));
    EXPECT_FALSE(text::contains(package[0]->advice.value_or(""), "close the program"));

    const AssertionsSnapshot snapshot = linuxdesktop::classifyReading(reading);
    bool told = false;
    for (const Assertion& row : snapshot.assertions) {
        if (row.processName() != "APT") continue;
        told = true;
        EXPECT_EQ(row.title(), "APT is installing or removing packages");
        EXPECT_TRUE(text::contains(row.callToAction().value_or(""), "Let it finish"));
    }
    EXPECT_TRUE(told);
}

// The real PackageKit installing the same slow package for `pkcon install-local`, as
// GNOME Software or Discover would: PackageKit's lock, APT's lock taken by its worker
// PK-Backend, and the lock files PackageKit and dpkg hold are one package operation,
// one card that says not to interrupt it, which names the worker by whose it is.
TEST(RealPackageKit, OneInstallIsOneCardToLetFinish) {
    LinuxBusFixture buses{{.logind = false, .gnome = false, .kde = LinuxBusFixture::Kde::none}};
    if (::access("/usr/libexec/packagekitd", X_OK) != 0 || ::access("/usr/bin/pkcon", X_OK) != 0 ||
        ::access("/usr/bin/dpkg-deb", X_OK) != 0) {
        GTEST_SKIP() << "PackageKit is not installed (Debian packages packagekit, packagekit-tools)";
    }
    // polkitd runs as a user of its own: it may reach the buses' sockets, as on a real system.
    std::filesystem::permissions(buses.directory(), std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                                        std::filesystem::perms::others_exec);
    RealLogind logind({}, RealLogind::Polkit::allowLocksAndInstalls);
    if (logind.unavailable()) GTEST_SKIP() << *logind.unavailable();
    testsupport::ScratchFolder scratch("pk");
    const std::string deb = slowPackage(scratch);
    ASSERT_FALSE(deb.empty());
    // PackageKit asks polkit on the system bus's standard socket whatever the
    // environment names: the test's bus is put there, in the namespace only.
    const std::string address = ::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    const std::string socket = address.substr(10, address.find(',') - 10);  // after "unix:path="
    ASSERT_TRUE(text::startsWith(address, "unix:path=")) << address;
    logind.runInside({"/bin/sh", "-c",
                      packageFoldersOfItsOwn(scratch) +
                          "mkdir -p /run/dbus\nmount -t tmpfs tmpfs /run/dbus\ntouch /run/dbus/system_bus_socket\n"
                          "mount --bind " + socket + " /run/dbus/system_bus_socket\n"
                          "exec /usr/libexec/packagekitd\n"},
                     "packagekitd.log");
    bool up = false;
    for (int i = 0; i < 500 && !up; ++i) {
        up = std::system("/usr/bin/busctl --system status org.freedesktop.PackageKit >/dev/null 2>&1") == 0;
        if (!up) ::usleep(20000);
    }
    ASSERT_TRUE(up) << logind.logOf("packagekitd.log");
    logind.runInside({"/usr/bin/pkcon", "-y", "install-local", deb}, "pkcon.log");
    ASSERT_TRUE(listsAll(logind, {"Package Update in Progress", "APT is installing or removing packages"}))
        << logind.logOf("pkcon.log") << logind.logOf("packagekitd.log") << logind.list();

    const std::vector<RestartFinding> package = packageFindings(logind, linuxbus::LinuxDesktopReader(options(logind)).read());
    ASSERT_EQ(package.size(), 1u);
    SCOPED_TRACE(package[0].detail);
    EXPECT_EQ(package[0].source, "Package operation");
    EXPECT_EQ(package[0].title, "Software updates are installing right now");
    EXPECT_TRUE(text::contains(package[0].detail, "process “PK-Backend”, started by packagekitd, pid "));
    EXPECT_TRUE(text::contains(package[0].detail, "/var/lib/dpkg/lock"));
    EXPECT_TRUE(text::contains(package[0].advice.value_or(""), "Don’t interrupt it"));
    EXPECT_FALSE(text::contains(package[0].advice.value_or(""), "close the program"));
}

// The real unattended-upgrades' shutdown helper, as its service runs it all the time: its
// standing delay lock is told as standing by, not as an upgrade at work, on the Summary
// and the Restart tab alike.
TEST_F(RealLogindTest, UnattendedUpgradesStandingLockIsNoUpgradeAtWork) {
    constexpr const char* kHelper = "/usr/share/unattended-upgrades/unattended-upgrade-shutdown";
    if (::access(kHelper, X_OK) != 0) GTEST_SKIP() << "unattended-upgrades is not installed";
    // Its log goes to a /var/log of the namespace's own.
    logind.runInside({"/bin/sh", "-c", std::string("mount -t tmpfs tmpfs /var/log && exec ") + kHelper + " --wait-for-signal"},
                     "unattended.log");
    ASSERT_TRUE(listsAll(logind, {"Unattended Upgrades Shutdown"})) << logind.logOf("unattended.log") << logind.list();

    const linuxdesktop::LinuxReading reading = read();
    const AssertionsSnapshot snapshot = linuxdesktop::classifyReading(reading);
    const Assertion* row = nullptr;
    for (const Assertion& a : snapshot.assertions) {
        if (a.processName() == "Unattended Upgrades Shutdown") row = &a;
    }
    ASSERT_NE(row, nullptr) << logind.list();
    EXPECT_TRUE(row->expectedHelper);
    EXPECT_EQ(row->title(), "Unattended upgrades stands by for shutdown");
    EXPECT_TRUE(text::contains(row->explanation().value_or(""), "doesn’t mean an upgrade is running"));

    linuxrestart::LinuxRestartEvidence evidence;
    evidence.reading = reading;
    bool told = false;
    for (const RestartFinding& finding : linuxrestart::rankLinuxRestart(evidence)) {
        if (finding.source != "Shutdown delay") continue;
        told = true;
        EXPECT_TRUE(text::contains(finding.detail, "process “unattended-upgr")) << finding.detail;
        EXPECT_TRUE(text::contains(finding.detail, "not only during an upgrade")) << finding.detail;
    }
    EXPECT_TRUE(told);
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

    const linuxdesktop::LinuxReading reading = linuxbus::LinuxDesktopReader(options(logind)).read();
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
            EXPECT_FALSE(a.timeHeld().empty());
        }
        EXPECT_TRUE(filed);
    }
}

}  // namespace lullwick
