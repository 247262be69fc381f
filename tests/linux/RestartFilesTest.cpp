#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "LinuxRestartTestSupport.h"
#include "linux/RestartFiles.h"

namespace lullwick::linuxrestart {
namespace {

using testing::TempDir;

TEST(RestartFiles, ReadsTheUpdateFilesUnderARootFolder) {
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> layout;
        std::function<void(const RestartFiles&, const TempDir&)> check;
    };
    const std::vector<Case> cases{
        {"nothing there", [](const TempDir&) {},
         [](const RestartFiles& f, const TempDir&) { EXPECT_EQ(f, RestartFiles{}); }},
        {"an offline update linked from /system-update, with PackageKit's prepared ids",
         [](const TempDir& t) {
             t.write("var/lib/PackageKit/prepared-update",
                     "[update]\nprepared_ids=vim;2:9.0.1378-2;amd64;debian-bookworm,"
                     "libc6;2.36-9+deb12u4;amd64;debian-security,vim;2:9.0.1378-2;amd64;debian-bookworm\n");
             std::filesystem::create_symlink("/var/lib/PackageKit/prepared-update", t / "system-update");
         },
         [](const RestartFiles& f, const TempDir&) {
             EXPECT_TRUE(f.systemUpdatePresent);
             EXPECT_EQ(f.systemUpdateTarget, std::optional<std::string>("/var/lib/PackageKit/prepared-update"));
             EXPECT_TRUE(f.preparedUpdatePresent);
             EXPECT_EQ(f.preparedPackages, (std::vector<std::string>{"vim", "libc6"}));
             EXPECT_FALSE(f.rebootRequired);
         }},
        {"a dangling /system-update link still counts",
         [](const TempDir& t) { std::filesystem::create_symlink("/nowhere", t / "system-update"); },
         [](const RestartFiles& f, const TempDir&) {
             EXPECT_TRUE(f.systemUpdatePresent);
             EXPECT_EQ(f.systemUpdateTarget, std::optional<std::string>("/nowhere"));
             EXPECT_FALSE(f.preparedUpdatePresent);
         }},
        {"a restart due, its packages each once and in order",
         [](const TempDir& t) {
             t.write("run/reboot-required", "*** System restart required ***\n");
             t.write("run/reboot-required.pkgs", "linux-image-6.1.0-18-amd64\nlibc6\n\nlinux-image-6.1.0-18-amd64\n  dbus \n");
         },
         [](const RestartFiles& f, const TempDir&) {
             EXPECT_TRUE(f.rebootRequired);
             EXPECT_EQ(f.rebootPackages, (std::vector<std::string>{"linux-image-6.1.0-18-amd64", "libc6", "dbus"}));
             EXPECT_FALSE(f.rebootPackagesTruncated);
         }},
        {"an empty reboot-required and an empty package list",
         [](const TempDir& t) {
             t.write("run/reboot-required", "");
             t.write("run/reboot-required.pkgs", "");
         },
         [](const RestartFiles& f, const TempDir&) {
             EXPECT_TRUE(f.rebootRequired);
             EXPECT_TRUE(f.rebootPackages.empty());
             EXPECT_TRUE(f.unreadable.empty());
         }},
        {"a huge package list is read only up to the cap, in whole lines",
         [](const TempDir& t) {
             std::string list;
             for (int i = 0; list.size() < 3 * kMaxRestartFileBytes; ++i) list += "package-" + std::to_string(i) + "\n";
             t.write("run/reboot-required", "");
             t.write("run/reboot-required.pkgs", list);
         },
         [](const RestartFiles& f, const TempDir&) {
             EXPECT_TRUE(f.rebootPackagesTruncated);
             ASSERT_FALSE(f.rebootPackages.empty());
             EXPECT_EQ(f.rebootPackages.front(), "package-0");
             std::size_t bytes = 0;
             for (const std::string& name : f.rebootPackages) bytes += name.size() + 1;
             EXPECT_LE(bytes, kMaxRestartFileBytes);
             EXPECT_GT(bytes, kMaxRestartFileBytes - 20);
             // The last name is whole, not cut at the cap.
             EXPECT_EQ(f.rebootPackages.back(), "package-" + std::to_string(f.rebootPackages.size() - 1));
         }},
        {"bytes that are not text are shown as text",
         [](const TempDir& t) { t.write("run/reboot-required.pkgs", "caf\xC3\xA9\nbad\xFF\x01name\n"); },
         [](const RestartFiles& f, const TempDir&) {
             EXPECT_FALSE(f.rebootRequired);
             EXPECT_EQ(f.rebootPackages, (std::vector<std::string>{"caf\xC3\xA9", "bad\xEF\xBF\xBD name"}));
         }},
        {"a folder where a file should be is named as unreadable",
         [](const TempDir& t) {
             std::filesystem::create_directories(t / "run/reboot-required.pkgs");
             std::filesystem::create_directories(t / "var/lib/PackageKit/prepared-update");
             t.write("run/reboot-required", "");
         },
         [](const RestartFiles& f, const TempDir& t) {
             EXPECT_TRUE(f.rebootRequired);
             EXPECT_TRUE(f.rebootPackages.empty());
             EXPECT_TRUE(f.preparedUpdatePresent);
             EXPECT_EQ(f.unreadable, (std::vector<std::string>{
                                         t / "var/lib/PackageKit/prepared-update: not a regular file",
                                         t / "run/reboot-required.pkgs: not a regular file"}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir temp;
        c.layout(temp);
        c.check(readRestartFiles(temp.path()), temp);
        c.check(readRestartFiles(temp.path() + "/"), temp);
    }
}

TEST(RestartFiles, APipeInPlaceOfTheListDoesNotHoldTheReadUp) {
    TempDir temp;
    std::filesystem::create_directories(temp / "run");
    ASSERT_EQ(::mkfifo((temp / "run/reboot-required.pkgs").c_str(), 0600), 0);
    const RestartFiles files = readRestartFiles(temp.path());
    EXPECT_EQ(files.unreadable, std::vector<std::string>{temp / "run/reboot-required.pkgs: not a regular file"});
}

}  // namespace
}  // namespace lullwick::linuxrestart
