#include "linux/ProcessAttribution.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "../support/TempDir.h"

namespace lullwick::linuxbus {
namespace {

struct CgroupCase {
    const char* name;
    std::string cgroup;
    std::optional<std::string> desktopId;
};

// The case by its name in test output, not as a memory dump.
void PrintTo(const CgroupCase& c, std::ostream* os) { *os << c.name; }

class CgroupTest : public ::testing::TestWithParam<CgroupCase> {};

TEST_P(CgroupTest, NamesTheApplication) {
    EXPECT_EQ(desktopIdFromCgroup(GetParam().cgroup), GetParam().desktopId);
}

const std::string kApps = "0::/user.slice/user-1000.slice/user@1000.service/app.slice/";

INSTANTIATE_TEST_SUITE_P(
    Units, CgroupTest,
    ::testing::Values(
        CgroupCase{"GnomeScope", kApps + "app-gnome-firefox-4121.scope\n", "firefox"},
        CgroupCase{"GnomeReverseDomain", kApps + "app-gnome-org.gnome.Totem-5120.scope\n", "org.gnome.Totem"},
        CgroupCase{"EscapedDash", kApps + "app-gnome-gnome\\x2dterminal-4242.scope\n", "gnome-terminal"},
        CgroupCase{"Flatpak", kApps + "app-flatpak-org.mozilla.firefox-81234.scope\n", "org.mozilla.firefox"},
        CgroupCase{"KdeService", kApps + "app-org.kde.konsole@3b2f1a9c.service\n", "org.kde.konsole"},
        CgroupCase{"KdeScope", kApps + "app-org.kde.dolphin-8d1e2f.scope\n", "org.kde.dolphin"},
        CgroupCase{"LauncherService", kApps + "app-gnome-org.gnome.Nautilus@1.service\n", "org.gnome.Nautilus"},
        CgroupCase{"NestedBelowTheScope", kApps + "app-gnome-firefox-4121.scope/tab-7\n", "firefox"},
        CgroupCase{"LegacyHierarchies",
                   "12:pids:/user.slice/user-1000.slice\n1:name=systemd:/user.slice/user-1000.slice/user@1000.service/"
                   "app.slice/app-gnome-vlc-3001.scope\n0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
                   "app-gnome-vlc-3001.scope\n",
                   "vlc"},
        CgroupCase{"SystemService", "0::/system.slice/NetworkManager.service\n", std::nullopt},
        CgroupCase{"LoginSession", "0::/user.slice/user-1000.slice/session-2.scope\n", std::nullopt},
        CgroupCase{"AppSliceItself", "0::/user.slice/user-1000.slice/user@1000.service/app.slice\n", std::nullopt},
        CgroupCase{"ScopeWithoutId", kApps + "app--4121.scope\n", std::nullopt},
        CgroupCase{"ScopeWithoutRandom", kApps + "app-firefox.scope\n", std::nullopt},
        CgroupCase{"TooManyParts", kApps + "app-a-b-c-4121.scope\n", std::nullopt},
        // The escapes can spell anything; an id that cannot be a file name is no id.
        CgroupCase{"EscapedDotDot", kApps + "app-gnome-\\x2e\\x2e-4121.scope\n", std::nullopt},
        CgroupCase{"PlainDotDot", kApps + "app-..@1.service\n", std::nullopt},
        CgroupCase{"EscapedSlash", kApps + "app-flatpak-\\x2e\\x2e\\x2fbin\\x2fsh-77.scope\n", std::nullopt},
        CgroupCase{"EscapedNul", kApps + "app-gnome-a\\x00b-4121.scope\n", std::nullopt},
        CgroupCase{"UnusableThenUsable", kApps + "app-gnome-vlc-2.scope/app-gnome-\\x2f-1.scope\n", "vlc"},
        CgroupCase{"Garbage", "not a cgroup file", std::nullopt},
        CgroupCase{"Empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProcessAttributionTest, UnescapesSystemdUnitNames) {
    EXPECT_EQ(unescapeUnitName("gnome\\x2dterminal"), "gnome-terminal");
    EXPECT_EQ(unescapeUnitName("a\\x2fb"), "a/b");
    EXPECT_EQ(unescapeUnitName("plain.name"), "plain.name");
    EXPECT_EQ(unescapeUnitName("broken\\x2"), "broken\\x2");
    EXPECT_EQ(unescapeUnitName("bad\\xzz"), "bad\\xzz");
}

struct LocaleCase {
    const char* locale;
    std::vector<std::string> keys;
};

// The case by its name in test output, not as a memory dump.
void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.locale; }

class LocaleKeysTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleKeysTest, MostSpecificFirst) { EXPECT_EQ(nameKeysForLocale(GetParam().locale), GetParam().keys); }

INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleKeysTest,
    ::testing::Values(LocaleCase{"de_DE.UTF-8", {"Name[de_DE]", "Name[de]", "Name"}},
                      LocaleCase{"sr_RS.UTF-8@latin", {"Name[sr_RS@latin]", "Name[sr_RS]", "Name[sr@latin]", "Name[sr]", "Name"}},
                      LocaleCase{"fr", {"Name[fr]", "Name"}},
                      LocaleCase{"C.UTF-8", {"Name"}},
                      LocaleCase{"POSIX", {"Name"}},
                      LocaleCase{"", {"Name"}}));

TEST(ProcessAttributionTest, ApplicationFoldersFollowTheBaseDirectories) {
    const char* savedHome = std::getenv("XDG_DATA_HOME");
    const char* savedDirs = std::getenv("XDG_DATA_DIRS");
    const std::optional<std::string> home = savedHome ? std::optional<std::string>(savedHome) : std::nullopt;
    const std::optional<std::string> dirs = savedDirs ? std::optional<std::string>(savedDirs) : std::nullopt;

    ::setenv("XDG_DATA_HOME", "/home/alice/.data", 1);
    ::setenv("XDG_DATA_DIRS", "/usr/share/gnome:relative/ignored::/var/lib/flatpak/exports/share", 1);
    EXPECT_EQ(defaultApplicationDirs(),
              (std::vector<std::filesystem::path>{"/home/alice/.data/applications", "/usr/share/gnome/applications",
                                                  "/var/lib/flatpak/exports/share/applications"}));
    ::unsetenv("XDG_DATA_DIRS");
    const auto defaults = defaultApplicationDirs();
    ASSERT_EQ(defaults.size(), 3u);
    EXPECT_EQ(defaults[1], "/usr/local/share/applications");
    EXPECT_EQ(defaults[2], "/usr/share/applications");

    if (home) ::setenv("XDG_DATA_HOME", home->c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
    if (dirs) ::setenv("XDG_DATA_DIRS", dirs->c_str(), 1);
}

// Chromium and Electron apps give their executable's path as app id: named by the entry
// that runs it (its Exec, through the launcher's link into the program's folder), else
// by StartupWMClass; a Flatpak's entry among Flatpak's exports is known as one.
TEST(ProcessAttributionTest, PathAppIdsAreNamedByTheEntryThatRunsThem) {
    testing::TempDir folder;
    const std::string apps = folder.path() + "/share/applications";
    const std::string flatpak = folder.path() + "/flatpak/exports/share/applications";
    folder.write("opt/chrome/google-chrome", "#!/bin/sh\n");
    std::filesystem::create_directories(folder.path() + "/bin");
    std::filesystem::create_symlink(folder.path() + "/opt/chrome/google-chrome", folder.path() + "/bin/google-chrome-stable");
    folder.write("share/applications/google-chrome.desktop",
                 "[Desktop Entry]\nName=Google Chrome\nExec=" + folder.path() + "/bin/google-chrome-stable %U\n");
    folder.write("share/applications/code.desktop",
                 "[Desktop Entry]\nName=Visual Studio Code\nExec=/usr/share/code/code --unity-launch %F\n");
    folder.write("share/applications/signal-desktop.desktop",
                 "[Desktop Entry]\nName=Signal\nExec=/usr/bin/signal-desktop-launcher %U\nStartupWMClass=Signal\n");
    folder.write("flatpak/exports/share/applications/org.mozilla.firefox.desktop", "[Desktop Entry]\nName=Firefox\n");
    DesktopNames names({apps, flatpak}, {"Name"});
    struct Case {
        std::string appId;
        std::optional<std::string> name;
        bool flatpak;
    };
    const std::vector<Case> cases{
        {folder.path() + "/opt/chrome/chrome", "Google Chrome", false},  // beside the launcher's target
        {"/usr/share/code/code", "Visual Studio Code", false},            // its Exec
        {"/opt/Signal/signal", "Signal", false},                          // StartupWMClass
        {"org.mozilla.firefox", "Firefox", true},
        {"/usr/lib/unknown/unknown", std::nullopt, false},
        {"/usr/bin/chrome", std::nullopt, false},  // a shared folder tells no program from another
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appId);
        const auto got = names.appName(c.appId);
        ASSERT_EQ(got.has_value(), c.name.has_value());
        if (!got) continue;
        EXPECT_EQ(got->name, *c.name);
        EXPECT_EQ(got->flatpak, c.flatpak);
    }
}

// The kernel cuts a process's comm at 15 bytes; the name then comes from its executable.
// A real process: sleep, copied under a long name, read through the real /proc.
TEST(ProcessAttributionTest, ACutNameIsTakenWholeFromTheExecutable) {
    testing::TempDir folder;
    const std::filesystem::path program = std::filesystem::path(folder.path()) / "org_kde_powerdevil";
    std::filesystem::copy_file("/bin/sleep", program);
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("30"), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    // exec has happened once comm shows the new name.
    DesktopNames names({}, {"Name"});
    linuxdesktop::RunningProcess facts;
    for (int i = 0; i < 200; ++i) {
        facts = readRunningProcess("/proc", static_cast<std::uint32_t>(pid), names);
        if (facts.comm && facts.comm->starts_with("org_kde")) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    EXPECT_EQ(facts.comm, "org_kde_powerdevil");

    // A short name is kept as it is, whatever the command line says.
    const auto self = readRunningProcess("/proc", static_cast<std::uint32_t>(::getpid()), names);
    ASSERT_TRUE(self.comm);
    EXPECT_LT(self.comm->size(), 15u);
}

}  // namespace
}  // namespace lullwick::linuxbus
