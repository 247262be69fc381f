/*
 * Builds the same kind of laptop from scripted bus answers, with no real service to start: the
 * constructor fills the fixture's logind and GNOME, then writes the matching files under m_root.
 * Pids are fixed by hand, and they alone join an inhibitor row to its /proc entry, so a change to
 * one has to be made in the other. options() then returns a factory whose models read those files
 * and the scripted buses, which must both still exist while the models are in use.
 */
#include "MockedDesktop.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "linux/ShutdownJournal.h"
#include "linux/LinuxAssertionSource.h"
#include "linux/LinuxRestartSource.h"
#include "state/AssertionsModel.h"
#include "state/RestartModel.h"
#include "support/LinuxBusFixture.h"
#include "../../linux/LinuxRestartTestSupport.h"

namespace lullwick::testing {

namespace {

// One process as the test-owned /proc describes it.
struct Holder {
    // Equals the last number of an inhibitor row in the constructor.
    std::uint32_t pid;
    const char* comm;
    const char* cgroup;
};

}  // namespace

MockedDesktop::MockedDesktop() {
    m_bus = std::make_unique<testsupport::LinuxBusFixture>(
        testsupport::LinuxBusFixture::Options{.logind = true, .gnome = true, .kde = testsupport::LinuxBusFixture::Kde::none});

    // The user's own rows carry this process's uid, as they would on a real desktop.
    const std::uint32_t user = ::getuid();
    const std::string login = linuxrestart::currentLoginName();
    // The two numbers that end each row are the holder's uid and pid: 0 and 812 is a root process,
    // 812. Pid 1650, whose row mirrors the session's own inhibitors, gets no /proc entry below.
    m_bus->setLogindInhibitors({
        {"sleep", "NetworkManager", "NetworkManager needs to turn off networks", "delay", 0, 812},
        {"sleep", "GNOME Shell", "GNOME needs to lock the screen", "delay", user, 1710},
        {"handle-power-key:handle-suspend-key:handle-hibernate-key", login, "GNOME handling keypresses", "block", user,
         1822},
        {"sleep:idle", login, "user session inhibited", "block", user, 1650},
        {"shutdown:sleep", "PackageKit", "Package Update in Progress", "block", 0, 2231},
        {"shutdown", "Unattended Upgrades Shutdown", "Stop ongoing upgrades or perform upgrades before shutdown",
         "delay", 0, 912},
    });
    // Written by hand to agree with the rows above: the union of what the "block" rows cover, with
    // sleep named once though two of them hold it. A new row may need a change here or in
    // DelayInhibited.
    m_bus->setLogindProperty("BlockInhibited", std::string("handle-power-key:handle-suspend-key:handle-hibernate-key:sleep:idle:shutdown"));
    m_bus->setLogindProperty("DelayInhibited", std::string("sleep:shutdown"));
    // In microseconds, so five seconds. The explicit 64-bit type matters because D-Bus values
    // carry their type, and logind publishes this one as an unsigned 64-bit number.
    m_bus->setLogindProperty("InhibitDelayMaxUSec", std::uint64_t{5000000});
    m_bus->setLogindProperty("HandleLidSwitch", std::string("suspend"));
    m_bus->setLogindProperty("IdleAction", std::string("ignore"));
    m_bus->addLogindSession("2", "seat0", user, login);
    // Adding 1000 gives a uid that differs from this process's own whoever runs it: 0 becomes
    // 1000, and 1000 becomes 2000.
    m_bus->addLogindSession("5", "seat0", user + 1000, "sam", false);
    // The last argument is gnome-session's inhibit flag: 8 stops the session going idle, and 1 on
    // the next line stops logging out.
    m_bus->addGnomeInhibitor("firefox", "video-playing", 8);
    m_bus->addGnomeInhibitor("org.gnome.TextEditor", "There are unsaved documents", 1);

    // What /proc says of the holders, and the applications' desktop entries.
    const std::vector<Holder> holders{
        {812, "NetworkManager", "0::/system.slice/NetworkManager.service"},
        {1710, "gnome-shell", "0::/user.slice/user-1000.slice/user@1000.service/session.slice/org.gnome.Shell@wayland.service"},
        {1822, "gsd-media-keys", "0::/user.slice/user-1000.slice/user@1000.service/session.slice/org.gnome.SettingsDaemon.MediaKeys.service"},
        {2231, "packagekitd", "0::/system.slice/packagekit.service"},
        {912, "unattended-upgr", "0::/system.slice/unattended-upgrades.service"},
    };
    // Pid 2231, for example, becomes proc/2231/comm holding "packagekitd", which is how the
    // PackageKit row gets its program.
    for (const Holder& holder : holders) {
        m_root.write("proc/" + std::to_string(holder.pid) + "/comm", std::string(holder.comm) + "\n");
        m_root.write("proc/" + std::to_string(holder.pid) + "/cgroup", std::string(holder.cgroup) + "\n");
    }
    // Present but empty: no process holds a file lock, so no package tool appears to be at work.
    m_root.write("proc/locks", "");
    m_root.write("applications/firefox.desktop", "[Desktop Entry]\nType=Application\nName=Firefox\nExec=firefox %u\n");
    m_root.write("applications/org.gnome.TextEditor.desktop",
          "[Desktop Entry]\nType=Application\nName=Text Editor\nExec=gnome-text-editor %U\n");

    // A restart is due, and the previous boot's shutdown waited on a slow stop.
    m_root.write("root/run/reboot-required", "*** System restart required ***\n");
    // One package a line, as the system writes this file.
    m_root.write("root/run/reboot-required.pkgs", "linux-image-6.1.0-30-amd64\nlibc6\n");
    // The journal is optional: where the tool cannot be run, m_journal stays empty and the rest of
    // the desktop is unchanged.
    if (::access(kJournalRemote, X_OK) == 0) {
        TempDir scratch;
        const std::string made = makeJournal(scratch, "two-boots");
        m_journal = m_root / "two-boots.journal";
        std::error_code ignored;
        // The error_code form reports a failed copy without throwing, so the constructor still
        // completes.
        std::filesystem::copy_file(made, m_journal, ignored);
    }
}

// Defined where LinuxBusFixture is a complete type, which destroying m_bus through its unique_ptr
// needs.
MockedDesktop::~MockedDesktop() = default;

preview::Scenario::Options MockedDesktop::options() const {
    preview::Scenario::Options options;
    const std::string root = m_root.path();
    const std::string journal = m_journal;
    // Runs when the models are wanted, not now, and holds its own copies of the paths.
    options.liveModels = [root, journal] {
        linuxbus::ReaderOptions reader;
        reader.procRoot = root + "/proc";
        reader.applicationDirs = {root + "/applications"};
        reader.nameKeys = {"Name"};

        LinuxRestartSource::Options restart;
        // The restart source gets the same reader, so both models name a process from the same
        // /proc and desktop entries.
        restart.reader = reader;
        restart.filesRoot = root + "/root";
        restart.packageLocks.procRoot = root + "/proc";
        // Nothing in this class creates the lock file.
        restart.packageLocks.lockFiles = {root + "/root/var/lib/dpkg/lock-frontend"};
        restart.journal.journalFile = journal.empty() ? root + "/no.journal" : journal;

        // A fixed list of running applications for the restart model; its pids are separate from
        // those of the lock holders.
        auto workspace = std::make_shared<preview::FixedWorkspace>(std::vector<WorkspaceApplication>{
            {"Firefox", "firefox", 3120, ActivationPolicy::regular},
            {"Text Editor", "org.gnome.TextEditor", 3355, ActivationPolicy::regular},
            {"Terminal", "org.gnome.Terminal", 2890, ActivationPolicy::regular},
        });
        auto* model = new AssertionsModel(std::make_shared<LinuxAssertionSource>(reader));
        auto* restartModel = new RestartModel(std::make_shared<LinuxRestartSource>(restart), workspace);
        return std::pair<AssertionsModel*, RestartModel*>{model, restartModel};
    };
    return options;
}

}  // namespace lullwick::testing
