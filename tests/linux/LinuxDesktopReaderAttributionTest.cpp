// LinuxDesktopReader naming who holds each lock: the process behind a pid, from a real
// child or from a proc folder and desktop entries the test writes.
#include "linux/LinuxDesktopReader.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "DesktopReaderTestSupport.h"
#include "linux/ProcessAttribution.h"
#include "support/LinuxBusFixture.h"

namespace lullwick::linuxbus {
namespace {

namespace fs = std::filesystem;
using linuxdesktop::LinuxReading;
using linuxdesktop::LogindInhibitor;
using testsupport::LinuxBusFixture;
using Kde = LinuxBusFixture::Kde;
using lullwick::testing::TempDir;
using lullwick::testing::isolated;
using lullwick::testing::readUntil;

// Creates the parent folders first, so a test can name a file in a folder that is not there yet.
// The stream is a temporary that closes at the end of its statement, so the whole text is on disk
// before a reader opens the file.
void writeFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A child process in its own process group, ended with the whole group by its pid.
class ChildProcess {
public:
    explicit ChildProcess(std::vector<std::string> argv) {
        // execv takes a null-terminated array of mutable char pointers. These point into argv,
        // which is the constructor's own copy and so outlives the fork.
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        m_pid = ::fork();
        // Parent and child both call setpgid, because either may run first after the fork.
        // Whichever wins, the group exists before stop() signals it. If execv fails, _exit leaves
        // without running the test program's exit handlers in the forked copy.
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
        // Covers a second call, such as the destructor after an explicit stop(), and a failed
        // fork. With m_pid at -1, kill(-m_pid) would signal process 1, and with 0 it would signal
        // the test's own group. Waiting for the child matters too: until it is reaped, a zombie
        // still has its folder in /proc.
        if (m_pid <= 0) return;
        ::kill(-m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};

TEST(LinuxDesktopReaderTest, AttributesARealChildProcess) {
    LinuxBusFixture bus({.logind = true, .gnome = false, .kde = Kde::none});
    ChildProcess child({"/bin/sleep", "30"});
    const auto pid = static_cast<std::uint32_t>(child.pid());
    // The reader learns of the pid only through this row, so the row has to carry the child's real
    // pid.
    bus.setLogindInhibitors({{"sleep", "sleep 30", "Unknown reason", "block", static_cast<std::uint32_t>(::getuid()), pid}});

    ReaderOptions options;
    // Only the applications folder is replaced, so desktop entries installed on the machine cannot
    // supply a name. The proc root keeps its default, because the child is a real process.
    options.applicationDirs = {"/nonexistent"};
    // The child may still be between fork and exec: wait for its own name.
    const LinuxReading reading = readUntil(options, [&](const LinuxReading& r) {
        return r.processes.count(pid) && r.processes.at(pid).comm == "sleep";
    });
    ASSERT_TRUE(reading.processes.count(pid));
    const linuxdesktop::RunningProcess& facts = reading.processes.at(pid);
    EXPECT_EQ(facts.comm, "sleep");
    EXPECT_EQ(facts.uid, static_cast<std::uint32_t>(::getuid()));
    // The uid may have no account name, as in some containers. The test therefore asks that the
    // reading and userName() agree, not that a name exists.
    EXPECT_EQ(reading.userNames.count(reading.ownUid) != 0, userName(reading.ownUid).has_value());
    if (auto own = userName(reading.ownUid)) {
        EXPECT_EQ(reading.userNames.at(reading.ownUid), *own);
    }

    // Once it has ended, nothing is made up for it.
    child.stop();
    const LinuxReading gone = LinuxDesktopReader(options).read();
    ASSERT_TRUE(gone.processes.count(pid));
    // The mock still lists the inhibitor after the child has ended, so the pid keeps its entry,
    // but every field in it has its default value.
    EXPECT_EQ(gone.processes.at(pid), linuxdesktop::RunningProcess{});
}

// Who a pid is, from a proc folder and applications folder the test writes.
TEST(LinuxDesktopReaderTest, AttributesFromProcAndDesktopEntries) {
    TempDir dir;
    ReaderOptions options = isolated(dir);
    // With German keys Name[de] wins over Name, so Firefox is expected as "Firefox-Webbrowser".
    // The other entries have no translation and fall back to their plain Name.
    options.nameKeys = nameKeysForLocale("de_DE.UTF-8");
    const fs::path apps = fs::path(dir.path()) / "applications";
    writeFile(apps / "firefox.desktop",
              "[Desktop Entry]\nType=Application\nName=Firefox\nName[de]=Firefox-Webbrowser\nExec=firefox %u\n");
    writeFile(apps / "org.gnome.Totem.desktop", "[Desktop Entry]\nName=Videos\n");
    writeFile(apps / "gnome-terminal.desktop", "[Desktop Entry]\nName=Terminal\n");
    // The file holds \s, the desktop entry escape for a space, so the name reads "Firefox
    // (Flatpak)".
    writeFile(apps / "org.mozilla.firefox.desktop", "[Desktop Entry]\nName=Firefox\\s(Flatpak)\n");
    writeFile(apps / "org.kde.konsole.desktop", "# KDE\n[Desktop Entry]\nName=Konsole\n");
    // Neither Name stands in the [Desktop Entry] group, so this file gives no display name,
    // although case 7001 still gets the id "broken".
    writeFile(apps / "broken.desktop", "Name=Not in any group\n[Other]\nName=Wrong group\n");
    writeFile(apps / "chromium.desktop", "[Desktop Entry]\nName=Chromium\n");
    // Lies one level above the applications folder, just where the id "../secret" would lead if it
    // were joined to that folder unchecked.
    writeFile(fs::path(dir.path()) / "secret.desktop", "[Desktop Entry]\nName=Outside the folder\n");

    struct ProcCase {
        std::uint32_t pid;
        std::optional<std::string> comm;    // absent: no comm file
        std::optional<std::string> cgroup;  // absent: no cgroup file
        linuxdesktop::RunningProcess expected;
    };
    // The rows below say uid 1000, yet the expected uid is that of the user running the test, who
    // owns the proc folders written here.
    const auto me = static_cast<std::uint32_t>(::getuid());
    const std::string user = "0::/user.slice/user-1000.slice/user@1000.service/app.slice/";
    // The id comes from the last part of the cgroup path. "app-gnome-firefox-4121.scope" loses
    // "app-", the launcher "gnome-", the "-4121" and the suffix, leaving "firefox". \x2d stands
    // for a hyphen inside an id, and a service's id ends at the "@". A unit under system.slice
    // gives no id. The comm "gnome-terminal-" is cut at the kernel's 15 characters, so it can't
    // replace the id.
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
        // The row is already added, so the reader is asked about a pid that has no folder.
        if (c.pid == 9999) continue;
        const fs::path pidDir = options.procRoot / std::to_string(c.pid);
        fs::create_directories(pidDir);
        if (c.comm) writeFile(pidDir / "comm", *c.comm);
        if (c.cgroup) writeFile(pidDir / "cgroup", *c.cgroup);
    }
    LinuxBusFixture bus({.logind = true, .gnome = true, .kde = Kde::plasma5});
    bus.setLogindInhibitors(rows);
    bus.addGnomeInhibitor("firefox", "video-playing", 8);
    // A path is looked up by its last part, here "chromium", but the result stays keyed by the
    // full text the service gave.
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
    // Comparing the whole map also proves what is left out: "My SDL application" has no entry,
    // "../secret" is not followed and "broken" has no usable name. Ids known only from a cgroup,
    // such as gnome-terminal, are not in it either.
    EXPECT_EQ(reading.appDisplayNames, (std::map<std::string, std::string>{
                                           {"firefox", "Firefox-Webbrowser"},
                                           {"/usr/lib/chromium/chromium", "Chromium"},
                                           {"org.gnome.Totem", "Videos"},
                                           {"org.kde.konsole", "Konsole"},
                                       }));
}

}  // namespace
}  // namespace lullwick::linuxbus
