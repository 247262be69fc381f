// Package operations read from the real logind's locks and the package manager's lock
// files: the real apt-get and PackageKit installing a slow package of the test's own, and
// unattended-upgrades' standing shutdown lock.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RealLogindFixture.h"
#include "base/Text.h"
#include "linux/LinuxDesktopReader.h"
#include "linux/LinuxRestartRanking.h"
#include "linux/LinuxRows.h"
#include "linux/PackageLocks.h"
#include "support/LinuxBusFixture.h"
#include "support/RealServices.h"

namespace lullwick {
namespace {

using testsupport::LinuxBusFixture;
using testsupport::RealLogind;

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

// The real apt-get installing a package whose set-up takes its time (a package of the
// test's own, its postinst a long sleep), inside logind's mount namespace on a copy of
// dpkg's database so the machine's is never touched: APT's shutdown lock, apt-get's
// hold on dpkg's front-end lock and dpkg's own hold on its lock are one package
// operation, one card, which says not to interrupt it; the Summary says the same.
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

}  // namespace
}  // namespace lullwick
