/*
 * Checks how running processes are matched to desktop entries to give a list of applications. Most
 * tests share a made-up process tree and two data folders, which are handed to the workspace as
 * its roots, so the expected list is the same on any machine. The entries and processes are chosen
 * in pairs: each process shows that one rule takes its entry in or keeps it out. A last test
 * starts a real child and looks for it in the real /proc.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../mac/RestartTestSupport.h"
#include "linux/LinuxWorkspace.h"
#include "model/RunningApps.h"

// Passed to posix_spawn so that the child gets this process's environment. POSIX leaves it to the
// program to declare it.
extern char** environ;

namespace lullwick {
namespace {

using testing::TempDir;
using testing::writeFile;

TEST(DesktopExecProgram, FindsTheProgramOfAnExecLine) {
    // The rules in turn: leading blanks are skipped, a quoted path keeps its spaces and loses its
    // backslashes, and env is passed over with its options and assignments, even when nested. The
    // option -u takes the next word with it, so SESSION_MANAGER is not mistaken for the program. A
    // line with no program left, or with a quote that never closes, gives nothing.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"gedit %U", "gedit"},
        {"  /usr/bin/konsole", "/usr/bin/konsole"},
        {"\"/opt/My App/bin/app\" --new-window %u", "/opt/My App/bin/app"},
        {"\"/opt/say \\\"hi\\\"/run\" %f", "/opt/say \"hi\"/run"},
        {"env FOO=bar BAZ=1 firefox %u", "firefox"},
        {"/usr/bin/env -u SESSION_MANAGER GTK_THEME=Adwaita /usr/bin/foo", "/usr/bin/foo"},
        {"env -i env LANG=C bar", "bar"},
        {"LANG=C tool --x", "tool"},
        {"env", std::nullopt},
        {"FOO=1", std::nullopt},
        {"%U", std::nullopt},
        {"\"/opt/unclosed/app --x", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [exec, expected] : cases) {
        EXPECT_EQ(desktopExecProgram(exec), expected) << exec;
    }
}

// A fake process tree and two data folders, the first one the user's own.
class FakeDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(root.path().empty());
        // The trailing slash matters, because file names are appended to this as plain text.
        const std::string user = root / "user/applications/";
        const std::string system = root / "system/applications/";
        // The action group has its own Name and Exec. Process 440 runs that otherprog, so it would
        // be listed if keys were read past the main group.
        writeFile(user + "gedit.desktop",
                  "# comment\n[Desktop Entry]\nType=Application\nName=Text Editor\nName[de]=Texteditor\n"
                  "Exec=gedit %U\n\n[Desktop Action new]\nName=New Window\nExec=otherprog\n");
        // The subfolder becomes part of the identifier, with a dash for the slash:
        // kde/konsole.desktop is "kde-konsole". "Type = Application" checks that blanks around the
        // equals sign are allowed.
        writeFile(user + "kde/konsole.desktop",
                  "[Desktop Entry]\nName=Konsole\nName[de_DE]=Konsole (DE)\nName[de]=Konsole de\n"
                  "Type = Application\nExec=konsole\n");
        // The file holds a backslash and an s, which stand for a space in a desktop entry, so the
        // name is "Tool Box". Process 200 runs realtool, the name in TryExec, and not the
        // realtool-launch of the Exec line.
        writeFile(user + "tool.desktop",
                  "[Desktop Entry]\nType=Application\nName=Tool\\sBox\nTryExec=realtool\n"
                  "Exec=env FOO=1 /opt/tool/bin/realtool-launch\n");
        writeFile(user + "hidden.desktop", "[Desktop Entry]\nType=Application\nName=Hidden\nHidden=true\nExec=hiddenprog\n");
        writeFile(user + "helper.desktop", "[Desktop Entry]\nType=Application\nName=Helper\nNoDisplay=true\nExec=helper\n");
        writeFile(user + "link.desktop", "[Desktop Entry]\nType=Link\nName=Link\nExec=linkprog\nURL=https://x\n");
        // Process 300 is a shell run the same way as this entry. It must not be listed, since any
        // other shell script would match as well.
        writeFile(user + "shell.desktop", "[Desktop Entry]\nType=Application\nName=Shell Thing\nExec=sh -c \"foo\"\n");
        // Still listed, but without a name; the list of regular applications drops it later.
        writeFile(user + "noname.desktop", "[Desktop Entry]\nType=Application\nExec=nonameprog\n");
        // Hidden in the user's folder also switches off the system's entry of the same identifier,
        // so process 420 stays out.
        writeFile(user + "masked.desktop", "[Desktop Entry]\nType=Application\nName=Masked\nHidden=true\n");
        writeFile(user + "app.lullwick.Lullwick.desktop", "[Desktop Entry]\nType=Application\nName=Lullwick\nExec=lullwick\n");
        writeFile(user + "notes.txt", "[Desktop Entry]\nType=Application\nName=Notes\nExec=notesprog\n");
        // The system copies of gedit and masked lose to the user's.
        writeFile(system + "gedit.desktop", "[Desktop Entry]\nType=Application\nName=System Gedit\nExec=gedit\n");
        writeFile(system + "masked.desktop", "[Desktop Entry]\nType=Application\nName=Masked\nExec=maskedprog\n");
        writeFile(system + "calc.desktop", "[Desktop Entry]\nType=Application\nName=Calculator\nExec=gnome-calculator\n");

        // The length is given because the text has NUL bytes inside and would otherwise end at the
        // first: 5 for gedit, 10 for the path and one NUL after each make 17.
        process(1000, "/usr/bin/gedit", std::string("gedit\0/tmp/a.txt\0", 17));
        // A second gedit with a lower process ID. The list is expected to show 100 and not 1000.
        process(100, "/usr/bin/gedit", std::string("gedit\0", 6));
        // Linux adds " (deleted)" to the link once the program file has been removed or replaced,
        // as after an update. The running program still has to be found.
        process(50, "/usr/bin/konsole (deleted)", std::string("/usr/bin/konsole\0", 17));
        // Has no exe link, so the program can only be told from the first argument.
        process(200, std::nullopt, std::string("/opt/tool/bin/realtool\0--x\0", 27));
        process(300, "/usr/bin/bash", std::string("sh\0-c\0foo\0", 10));
        process(400, "/usr/bin/hiddenprog", "");
        process(410, "/usr/bin/helper", "");
        process(420, "/usr/bin/maskedprog", "");
        process(430, "/usr/bin/linkprog", "");
        process(440, "/usr/bin/otherprog", "");
        process(500, std::nullopt, "");  // a kernel thread: no program, no arguments
        process(600, "/usr/bin/gnome-calculator", std::string("gnome-calculator\0", 17));
        process(700, "/usr/bin/nonameprog", "");
        process(800, "/usr/lib/lullwick/lullwick", "");
        std::filesystem::create_directories(root / "proc/sys");
        // Starts with digits but is not a number; reading it as process 12 would be wrong. The
        // other two names are not process IDs either.
        std::filesystem::create_directories(root / "proc/12x");
        std::filesystem::create_symlink("1000", root / "proc/self");
    }

    void process(Pid pid, const std::optional<std::string>& exe, const std::string& cmdline) {
        const std::string dir = root / ("proc/" + std::to_string(pid));
        writeFile(dir + "/cmdline", cmdline);
        // The target need not exist, as a symbolic link only stores the text. Leaving the link out
        // is how a process whose program cannot be read is shown.
        if (exe) std::filesystem::create_symlink(*exe, dir + "/exe");
    }

    LinuxWorkspace workspace(const std::string& locale = "C.UTF-8") const {
        // The user's data folder comes first, and the first folder with a given identifier wins.
        // The last value is the user whose processes are listed.
        return LinuxWorkspace(LinuxWorkspace::Roots{root / "proc", {root / "user", root / "system"}, locale, ::getuid()});
    }

    TempDir root;
};

TEST_F(FakeDesktop, ListsEachVisibleApplicationOnceByItsLowestPid) {
    const auto regular = ActivationPolicy::regular;
    // Sorted by process ID. Hidden, helper, masked and link entries are missing although their
    // programs run.
    const std::vector<WorkspaceApplication> expected{
        {"Konsole", "kde-konsole", 50, regular},
        {"Text Editor", "gedit", 100, regular},
        {"Tool Box", "tool", 200, regular},
        {"Calculator", "calc", 600, regular},
        {std::nullopt, "noname", 700, regular},
        {"Lullwick", "app.lullwick.Lullwick", 800, regular},
    };
    EXPECT_EQ(workspace().runningApplications(), expected);
    EXPECT_EQ(workspace().mainBundleIdentifier(), "app.lullwick.Lullwick");
}

TEST_F(FakeDesktop, NamesApplicationsInTheMessagesLanguage) {
    // The encoding after the dot is dropped and the full language and country are tried first,
    // then the language alone. So de_DE finds Name[de_DE], de_AT falls back to Name[de], and
    // fr_FR, which has neither, gets the plain Name.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
        {"de_DE.UTF-8", {"Konsole (DE)", "Texteditor"}},
        {"de_AT.UTF-8@euro", {"Konsole de", "Texteditor"}},
        {"de", {"Konsole de", "Texteditor"}},
        {"fr_FR.UTF-8", {"Konsole", "Text Editor"}},
        {"C", {"Konsole", "Text Editor"}},
        {"", {"Konsole", "Text Editor"}},
    };
    for (const auto& [locale, names] : cases) {
        const auto apps = workspace(locale).runningApplications();
        // The two entries read below are Konsole at 50 and gedit at 100, the lowest process IDs.
        ASSERT_GE(apps.size(), 2u);
        EXPECT_EQ((std::vector<std::string>{*apps[0].localizedName, *apps[1].localizedName}), names) << locale;
    }
}

TEST_F(FakeDesktop, LeavesOutOtherUsersProcesses) {
    // The tree belongs to the user running the test, so asking for the next uid must match
    // nothing.
    LinuxWorkspace::Roots roots{root / "proc", {root / "user", root / "system"}, "C", ::getuid() + 1};
    EXPECT_TRUE(LinuxWorkspace(roots).runningApplications().empty());

    if (::geteuid() != 0) GTEST_SKIP() << "handing a process folder to another user needs root";
    // Changes only the folder, so its owner is what decides. A group of -1 leaves the group as it
    // is.
    ASSERT_EQ(::chown((root / "proc/100").c_str(), ::getuid() + 1, static_cast<gid_t>(-1)), 0);
    const auto apps = workspace().runningApplications();
    EXPECT_TRUE(std::none_of(apps.begin(), apps.end(), [](const auto& a) { return a.pid == 100; }));
    // With 100 gone to another user, gedit is still listed, now by its next process, 1000.
    EXPECT_TRUE(std::any_of(apps.begin(), apps.end(), [](const auto& a) { return a.pid == 1000; }));
}

TEST_F(FakeDesktop, RunningRegularApplicationsLeavesOutNamelessAppsAndThisProgram) {
    const LinuxWorkspace ws = workspace();
    // Compared with the full list, 700 is gone for want of a name and 800 because its identifier
    // is this program's own.
    const std::vector<RunningAppInfo> expected{
        {"Konsole", "kde-konsole", 50}, {"Text Editor", "gedit", 100}, {"Tool Box", "tool", 200},
        {"Calculator", "calc", 600},
    };
    EXPECT_EQ(runningRegularApplications(ws), expected);
}

TEST_F(FakeDesktop, MissingRootsGiveNothing) {
    // A missing process folder or data folder gives an empty list and not an exception.
    EXPECT_TRUE(LinuxWorkspace(LinuxWorkspace::Roots{root / "no-proc", {root / "user"}, "C", ::getuid()})
                    .runningApplications()
                    .empty());
    EXPECT_TRUE(LinuxWorkspace(LinuxWorkspace::Roots{root / "proc", {root / "none"}, "C", ::getuid()})
                    .runningApplications()
                    .empty());
}

// A real child process, found in the real /proc through a desktop entry made for it.
// The child runs a private copy of sleep under a name of its own, since an
// application is listed once, by its lowest process ID, and other sleeps may run.
TEST(LinuxWorkspaceLive, FindsARunningChildProcess) {
    TempDir data;
    ASSERT_FALSE(data.path().empty());
    // Holds this test's process ID, so two runs at once do not find each other's child. It is
    // longer than the 15 bytes the kernel keeps in comm, so the match cannot rest on that.
    const std::string program = "lullwick-sleeper-" + std::to_string(::getpid());
    const std::string programPath = data / program;
    std::filesystem::copy_file("/bin/sleep", programPath);
    // The owner needs the execute bit to start the copy.
    std::filesystem::permissions(programPath, std::filesystem::perms::owner_all);
    writeFile(data / "applications/test-sleeper.desktop",
              "[Desktop Entry]\nType=Application\nName=Sleeper\nExec=" + program + " 30\n");

    pid_t child = 0;
    std::string arg0 = programPath;
    char arg1[] = "30";
    // posix_spawn wants writable strings and a null at the end, so the arguments are arrays of
    // their own and not literals.
    char* argv[] = {arg0.data(), arg1, nullptr};
    // Returns an error number rather than setting errno, so zero is success.
    ASSERT_EQ(::posix_spawn(&child, programPath.c_str(), nullptr, nullptr, argv, environ), 0);

    const LinuxWorkspace ws(LinuxWorkspace::Roots{"/proc", {data.path()}, "C", ::getuid()});
    // Read while the child is alive; after the kill below there would be nothing to find.
    const auto apps = ws.runningApplications();
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);

    const auto found = std::find_if(apps.begin(), apps.end(), [&](const auto& a) { return a.pid == child; });
    // Comes after the child has been killed and waited for, so a failure here leaves no process
    // behind.
    ASSERT_NE(found, apps.end());
    EXPECT_EQ(found->localizedName, "Sleeper");
    EXPECT_EQ(found->bundleIdentifier, "test-sleeper");
    EXPECT_EQ(found->activationPolicy, ActivationPolicy::regular);
    EXPECT_TRUE(std::is_sorted(apps.begin(), apps.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; }));
}

}  // namespace
}  // namespace lullwick
