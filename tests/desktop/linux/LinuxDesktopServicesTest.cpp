#include "linux/desktop/LinuxDesktopServices.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>
#include <vector>

namespace lullwick {
namespace {

}  // namespace

void PrintTo(const LinuxDesktopServices::Command& command, std::ostream* out) {
    *out << '[' << command.program.toStdString();
    for (const QString& argument : command.arguments) *out << " | " << argument.toStdString();
    *out << ']';
}

namespace {

// Records what would be started or opened instead of doing it.
class RecordingServices : public LinuxDesktopServices {
public:
    enum class FileManager { unchanged, refuses, agrees };

    using LinuxDesktopServices::LinuxDesktopServices;

    FileManager fileManager = FileManager::unchanged;
    std::vector<Command> launched;
    std::vector<QUrl> opened;
    std::vector<QUrl> askedToShow;

protected:
    void launch(const QString& program, const QStringList& arguments) override {
        launched.push_back({program, arguments});
    }
    void openWithDesktop(const QUrl& url) override { opened.push_back(url); }
    void askFileManagerToShow(const QUrl& fileURL, std::function<void(bool)> done) override {
        askedToShow.push_back(fileURL);
        switch (fileManager) {
        case FileManager::unchanged: LinuxDesktopServices::askFileManagerToShow(fileURL, std::move(done)); break;
        case FileManager::refuses: done(false); break;
        case FileManager::agrees: done(true); break;
        }
    }
};

// A fake system: a folder of programs and a folder of desktop entries.
class LinuxDesktopServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("bin")));
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("applications")));
    }

    QString bin(const QString& name) const { return root.filePath(QStringLiteral("bin/") + name); }

    void install(const QStringList& programs) {
        for (const QString& name : programs) {
            QFile file(bin(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\nexit 0\n");
            file.close();
            ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
    }

    void writeEntry(const QString& id, const QByteArray& text) {
        QFile file(root.filePath(QStringLiteral("applications/") + id + QStringLiteral(".desktop")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    LinuxDesktopServices::Environment environment(const QString& desktop) const {
        return {desktop, {root.filePath(QStringLiteral("bin"))}, {root.filePath(QStringLiteral("applications"))}};
    }

    QTemporaryDir root;
};

constexpr SettingsPane kLock = SettingsPane::lockScreen;
constexpr SettingsPane kBattery = SettingsPane::battery;
constexpr SettingsPane kBluetooth = SettingsPane::bluetooth;
constexpr SettingsPane kSharing = SettingsPane::sharing;

TEST_F(LinuxDesktopServicesTest, SettingsLinksOpenTheMatchingPanelOfEachDesktop) {
    struct Case {
        QString desktop;
        QStringList installed;
        SettingsPane pane;
        QString program;  // empty: nothing starts
        QStringList arguments;
    };
    const QString gcc = QStringLiteral("gnome-control-center");
    const QString kde = QStringLiteral("systemsettings");
    const QString xfcePower = QStringLiteral("xfce4-power-manager-settings");
    const QString blueman = QStringLiteral("blueman-manager");
    const std::vector<Case> cases = {
        {"GNOME", {gcc}, kLock, gcc, {"lock"}},
        {"GNOME", {gcc}, kBattery, gcc, {"power"}},
        {"GNOME", {gcc}, kBluetooth, gcc, {"bluetooth"}},
        {"GNOME", {gcc}, kSharing, gcc, {"sharing"}},
        {"ubuntu:GNOME", {gcc}, kBluetooth, gcc, {"bluetooth"}},
        {"KDE", {kde}, kLock, kde, {"kcm_screenlocker"}},
        {"KDE", {kde}, kBattery, kde, {"kcm_powerdevilprofilesconfig"}},
        {"KDE", {kde}, kBluetooth, kde, {"kcm_bluetooth"}},
        {"KDE", {kde}, kSharing, {}, {}},
        {"KDE", {"systemsettings5"}, kBluetooth, "systemsettings5", {"kcm_bluetooth"}},
        {"XFCE", {xfcePower, blueman}, kLock, xfcePower, {}},
        {"XFCE", {xfcePower, blueman}, kBattery, xfcePower, {}},
        {"XFCE", {xfcePower, blueman}, kBluetooth, blueman, {}},
        {"XFCE", {xfcePower, blueman}, kSharing, {}, {}},
        // The desktop's own tool is missing: another desktop's is not used instead.
        {"XFCE", {gcc, kde}, kBattery, {}, {}},
        {"GNOME", {}, kBattery, {}, {}},
        // Unknown or no desktop.
        {"", {gcc, kde, xfcePower}, kBattery, {}, {}},
        {"LXQt", {gcc, kde, xfcePower}, kBluetooth, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop.toStdString() + " " + std::string(settingsPaneKey(c.pane)));
        QTemporaryDir fresh;
        root.swap(fresh);
        SetUp();
        install(c.installed);
        RecordingServices services(environment(c.desktop));
        // The link can tell beforehand whether it will open anything.
        EXPECT_EQ(services.canOpenSettings(c.pane), !c.program.isEmpty());
        services.openSettings(c.pane);
        EXPECT_TRUE(services.opened.empty());
        if (c.program.isEmpty()) {
            EXPECT_TRUE(services.launched.empty());
        } else {
            ASSERT_EQ(services.launched.size(), 1u);
            EXPECT_EQ(services.launched[0].program, bin(c.program));
            EXPECT_EQ(services.launched[0].arguments, c.arguments);
        }
    }
}

TEST_F(LinuxDesktopServicesTest, SystemMonitorOpensTheFirstInstalledSystemMonitor) {
    struct Case {
        QStringList installed;
        QString expected;  // empty: nothing starts
    };
    const std::vector<Case> cases = {
        {{"lxtask", "xfce4-taskmanager"}, "xfce4-taskmanager"},
        {{"ksysguard", "plasma-systemmonitor", "mate-system-monitor"}, "plasma-systemmonitor"},
        {{"mate-system-monitor", "gnome-system-monitor"}, "gnome-system-monitor"},
        {{"lxtask"}, "lxtask"},
        {{"htop", "top"}, {}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.installed.join(u',').toStdString());
        QTemporaryDir fresh;
        root.swap(fresh);
        SetUp();
        install(c.installed);
        RecordingServices services(environment(QStringLiteral("GNOME")));
        // The window offers the system monitor's buttons exactly when one would start.
        EXPECT_EQ(services.canOpenSystemMonitor(), !c.expected.isEmpty());
        services.openSystemMonitor();
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(services.launched.empty());
        } else {
            ASSERT_EQ(services.launched.size(), 1u);
            EXPECT_EQ(services.launched[0], (LinuxDesktopServices::Command{bin(c.expected), {}}));
        }
    }
}

TEST_F(LinuxDesktopServicesTest, SystemMonitorUsesADesktopEntryAsItsDesktopWouldStartIt) {
    install({QStringLiteral("system monitor"), QStringLiteral("lxtask")});
    // The entry's command, with its quoting undone and its field codes dropped.
    writeEntry(QStringLiteral("org.gnome.SystemMonitor"),
               "[Desktop Entry]\nName=System Monitor\nType=Application\n"
               "Exec=\"" + bin(QStringLiteral("system monitor")).toUtf8() +
                   "\" \"--tab=My \\\\\"Processes\\\\\"\" %U\n"
               "[Desktop Action processes]\nExec=lxtask -p\n");
    RecordingServices services(environment(QStringLiteral("GNOME")));
    EXPECT_EQ(services.systemMonitorCommand(),
              (LinuxDesktopServices::Command{bin(QStringLiteral("system monitor")), {"--tab=My \"Processes\""}}));
}

TEST_F(LinuxDesktopServicesTest, SystemMonitorSkipsEntriesThatCannotStart) {
    install({QStringLiteral("lxtask")});
    writeEntry(QStringLiteral("gnome-system-monitor"),
               "[Desktop Entry]\nType=Application\nExec=lxtask --hidden\nHidden=true\n");
    writeEntry(QStringLiteral("org.gnome.SystemMonitor"),
               "[Desktop Entry]\nType=Application\nTryExec=gnome-system-monitor\nExec=lxtask --tryexec\n");
    writeEntry(QStringLiteral("plasma-systemmonitor"), "[Desktop Entry]\nType=Application\nExec=plasma-systemmonitor\n");
    writeEntry(QStringLiteral("ksysguard"), "[Desktop Entry]\nType=Application\nExec=\"lxtask --broken\n");
    writeEntry(QStringLiteral("xfce4-taskmanager"), "[Desktop Entry]\nType=Application\nExec=lxtask %F --from-entry\n");
    RecordingServices services(environment(QStringLiteral("XFCE")));
    EXPECT_EQ(services.systemMonitorCommand(),
              (LinuxDesktopServices::Command{bin(QStringLiteral("lxtask")), {"--from-entry"}}));
}

TEST_F(LinuxDesktopServicesTest, RevealAsksTheFileManagerThenFallsBackToTheFolder) {
    const QString folder = root.filePath(QStringLiteral("Diagnostic Reports"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString report = folder + QStringLiteral("/loginwindow_2024-05-01-101112.shutdownStall");
    const QUrl fileURL = QUrl::fromLocalFile(report);
    const QUrl folderURL = QUrl::fromLocalFile(folder);

    // No session bus in this test run: the real D-Bus request fails.
    RecordingServices noBus(environment(QStringLiteral("GNOME")));
    noBus.revealFile(report);
    EXPECT_EQ(noBus.askedToShow, std::vector<QUrl>{fileURL});
    EXPECT_EQ(noBus.opened, std::vector<QUrl>{folderURL});

    RecordingServices refused(environment(QStringLiteral("GNOME")));
    refused.fileManager = RecordingServices::FileManager::refuses;
    refused.revealFile(report);
    EXPECT_EQ(refused.opened, std::vector<QUrl>{folderURL});

    RecordingServices shown(environment(QStringLiteral("GNOME")));
    shown.fileManager = RecordingServices::FileManager::agrees;
    shown.revealFile(report);
    EXPECT_EQ(shown.askedToShow, std::vector<QUrl>{fileURL});
    EXPECT_TRUE(shown.opened.empty());

    // A folder that is gone is not opened either; an empty path asks nothing.
    RecordingServices gone(environment(QStringLiteral("GNOME")));
    gone.fileManager = RecordingServices::FileManager::refuses;
    gone.revealFile(root.filePath(QStringLiteral("absent/report.shutdownStall")));
    gone.revealFile(QString());
    EXPECT_EQ(gone.askedToShow.size(), 1u);
    EXPECT_TRUE(gone.opened.empty());
    EXPECT_TRUE(gone.launched.empty());
}

}  // namespace
}  // namespace lullwick
