/*
 * Sets up a laptop in the constructor: private buses first, then a real logind and gnome-session,
 * then locks taken on them, and last a tree of files under m_root that describes the lock holders,
 * the applications and a due restart. The first step that fails leaves its reason in m_unavailable
 * and ends the set-up, so callers check unavailable() before they use the rest. options() wraps
 * the finished tree in a factory that builds the models. Those models read the files and buses
 * while they run, so this object has to outlive them.
 */
#include "LaptopDesktop.h"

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
#include "support/RealServices.h"
#include "../../linux/LinuxRestartTestSupport.h"

namespace lullwick::testing {

namespace {

// A lock as the laptop's services take it, and what /proc says of its holder.
struct Lock {
    // Several kinds of lock are joined by colons, as in "shutdown:sleep", and go to logind as one
    // lock.
    const char* what;
    // A std::string, unlike its neighbours, because one entry takes the login name found at run
    // time. It is also the key in m_holders, so two locks with the same name would leave only the
    // later pid.
    std::string who;
    const char* why;
    const char* mode;
    // The kernel keeps at most 15 characters of a program's name, hence "unattended-upgr".
    const char* comm;
    // The whole cgroup v2 line, with its "0::" prefix; the last part of the path names the unit.
    const char* cgroup;
};

}  // namespace

LaptopDesktop::LaptopDesktop() {
    // The fixture's own logind and GNOME are switched off because the real ones take those places
    // below.
    m_bus = std::make_unique<testsupport::LinuxBusFixture>(
        testsupport::LinuxBusFixture::Options{.logind = false, .gnome = false, .kde = testsupport::LinuxBusFixture::Kde::none});
    // This user's session, and another user's in the background (nobody stands in for
    // them: a user the system knows).
    const std::uint32_t user = ::getuid();
    m_logind = std::make_unique<testsupport::RealLogind>(std::vector<testsupport::RealLogind::Session>{
        {.id = "2", .uid = user, .active = true}, {.id = "5", .uid = 65534, .active = false}});
    if (m_logind->unavailable()) {
        m_unavailable = *m_logind->unavailable();
        // Nothing after this has run: m_gnome is null, no lock is held and holder() answers -1 for
        // every name.
        return;
    }
    m_gnome = std::make_unique<testsupport::RealGnomeSession>();
    if (m_gnome->unavailable()) {
        m_unavailable = *m_gnome->unavailable();
        return;
    }

    // The usual helpers, an update installing, and GNOME's own key handler, each taken with
    // the real systemd-inhibit; /proc (the test's own) says which program each is.
    const std::string login = linuxrestart::currentLoginName();
    const std::vector<Lock> locks{
        {"sleep", "NetworkManager", "NetworkManager needs to turn off networks", "delay", "NetworkManager",
         "0::/system.slice/NetworkManager.service"},
        {"sleep", "GNOME Shell", "GNOME needs to lock the screen", "delay", "gnome-shell",
         "0::/user.slice/user-1000.slice/user@1000.service/session.slice/org.gnome.Shell@wayland.service"},
        {"handle-power-key:handle-suspend-key:handle-hibernate-key", login, "GNOME handling keypresses", "block",
         "gsd-media-keys",
         "0::/user.slice/user-1000.slice/user@1000.service/session.slice/org.gnome.SettingsDaemon.MediaKeys.service"},
        {"shutdown:sleep", "PackageKit", "Package Update in Progress", "block", "packagekitd",
         "0::/system.slice/packagekit.service"},
        {"shutdown", "Unattended Upgrades Shutdown", "Stop ongoing upgrades or perform upgrades before shutdown", "delay",
         "unattended-upgr", "0::/system.slice/unattended-upgrades.service"},
    };
    for (const Lock& lock : locks) {
        // The pid is known only once the lock is held, so the /proc entries have to follow this
        // call. A lock held by pid 4321, for example, gets proc/4321/comm and proc/4321/cgroup.
        const pid_t pid = m_logind->hold(lock.what, lock.who, lock.why, lock.mode);
        if (pid <= 0) {
            m_unavailable = "logind did not list the lock of " + lock.who + ": " + m_logind->lastFailure();
            return;
        }
        m_holders[lock.who] = pid;
        m_root.write("proc/" + std::to_string(pid) + "/comm", std::string(lock.comm) + "\n");
        m_root.write("proc/" + std::to_string(pid) + "/cgroup", std::string(lock.cgroup) + "\n");
    }
    // A video playing, and a document not saved (gnome-session mirrors that one into
    // logind as its own lock).
    if (!m_gnome->hold("firefox", "video-playing", "idle") ||
        !m_gnome->hold("org.gnome.TextEditor", "There are unsaved documents", "logout")) {
        m_unavailable = "gnome-session did not list its inhibitors: " + m_gnome->list();
        return;
    }
    // An empty lock table, so the package lock check finds no process holding a file lock,
    // whatever the host is doing.
    m_root.write("proc/locks", "");
    // The file name without its ending is the application id given to gnome-session above, which
    // ties the inhibitor to the name Firefox.
    m_root.write("applications/firefox.desktop", "[Desktop Entry]\nType=Application\nName=Firefox\nExec=firefox %u\n");
    m_root.write("applications/org.gnome.TextEditor.desktop",
                 "[Desktop Entry]\nType=Application\nName=Text Editor\nExec=gnome-text-editor %U\n");

    // A restart is due, and the previous boot's shutdown waited on a slow stop.
    m_root.write("root/run/reboot-required", "*** System restart required ***\n");
    m_root.write("root/run/reboot-required.pkgs", "linux-image-6.1.0-30-amd64\nlibc6\n");
    // Without this tool no journal is made and m_journal stays empty, which options() allows for.
    if (::access(kJournalRemote, X_OK) == 0) {
        TempDir scratch;
        const std::string made = makeJournal(scratch, "two-boots");
        // The journal is made in scratch, which lives only to the end of this block, so a copy is
        // kept under m_root.
        m_journal = m_root / "two-boots.journal";
        std::error_code ignored;
        std::filesystem::copy_file(made, m_journal, ignored);
    }
}

// Defaulted here because the header only declares the service types that the unique_ptrs hold.
// Members go in reverse order: gnome-session and logind end before the buses they run on, and
// m_root goes last.
LaptopDesktop::~LaptopDesktop() = default;

pid_t LaptopDesktop::holder(const std::string& who) const {
    const auto found = m_holders.find(who);
    return found == m_holders.end() ? -1 : found->second;
}


preview::Scenario::Options LaptopDesktop::options() const {
    preview::Scenario::Options options;
    const std::string root = m_root.path();
    const std::string journal = m_journal;
    // Captures copies of the two paths and not this object, so the factory itself holds no pointer
    // back to the desktop.
    options.liveModels = [root, journal] {
        linuxbus::ReaderOptions reader;
        reader.procRoot = root + "/proc";
        // Only this directory is searched, so applications installed on the host cannot change the
        // names shown.
        reader.applicationDirs = {root + "/applications"};
        reader.nameKeys = {"Name"};

        LinuxRestartSource::Options restart;
        restart.reader = reader;
        // System paths are looked up below this prefix: /run/reboot-required becomes
        // root/run/reboot-required in the tree.
        restart.filesRoot = root + "/root";
        restart.packageLocks.procRoot = root + "/proc";
        restart.packageLocks.lockFiles = {root + "/root/var/lib/dpkg/lock-frontend"};
        // With no journal made, the path names a file that is never written, and still points
        // inside the tree.
        restart.journal.journalFile = journal.empty() ? root + "/no.journal" : journal;

        auto workspace = std::make_shared<preview::FixedWorkspace>(std::vector<WorkspaceApplication>{
            {"Firefox", "firefox", 3120, ActivationPolicy::regular},
            {"Text Editor", "org.gnome.TextEditor", 3355, ActivationPolicy::regular},
            {"Terminal", "org.gnome.Terminal", 2890, ActivationPolicy::regular},
        });
        // Each call makes a new pair of models and keeps no pointer to them; the caller receives
        // both.
        auto* model = new AssertionsModel(std::make_shared<LinuxAssertionSource>(reader));
        auto* restartModel = new RestartModel(std::make_shared<LinuxRestartSource>(restart), workspace);
        return std::pair<AssertionsModel*, RestartModel*>{model, restartModel};
    };
    return options;
}

}  // namespace lullwick::testing
