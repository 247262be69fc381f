// The real logind's settings are the test's own, whatever the machine keeps where logind
// looks for its settings.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "linux/LinuxDesktopReader.h"
#include "support/LinuxBusFixture.h"
#include "support/RealServices.h"

namespace lullwick {
namespace {

using testsupport::LinuxBusFixture;
using testsupport::RealLogind;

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
}  // namespace lullwick
