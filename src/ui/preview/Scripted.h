#pragma once

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "desktop/DesktopServices.h"
#include "base/DateFormat.h"
#include "desktop/Pasteboard.h"
#include "base/ProcessRunner.h"
#include "model/Workspace.h"
#include "ui/ContentController.h"

// Scripted stand-ins for the tools and the desktop, so the window can be shown in any
// state with realistic data: for the screenshot renderer and the screen tests.
namespace lullwick::preview {

// The text of a file in the preview fixture folder.
std::string readFixture(const std::string& name);

// Runs the event loop until `done` holds; false when it did not within the time.
bool waitUntil(const std::function<bool()>& done, int milliseconds = 10000);
// Runs the event loop for a while, so the window can lay itself out and draw.
void settle(int milliseconds);

// Answers commands from a script. A command is its executable and arguments joined by
// single spaces ("/usr/bin/pmset -g assertions"). Each command's replies are used in
// turn and the last one repeats; a held reply waits until release().
class ScriptedRunner final : public ProcessRunner {
public:
    struct Reply {
        ProcessResult result;
        bool held = false;
    };

    void script(const std::string& command, std::vector<Reply> replies);
    // What spindump writes into its -o file; absent: it writes nothing.
    void setSpindumpOutput(std::optional<std::string> text);
    void release();
    int calls(const std::string& command) const;
    // How long every run takes, like a real tool's start and output; none by default.
    void setRunTime(std::chrono::milliseconds time);

    ProcessResult run(const std::string& executable, const std::vector<std::string>& arguments) override;

    static Reply output(std::string standardOutput, bool held = false);
    static Reply launchFailure(std::string message);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_open = false;
    std::map<std::string, std::vector<Reply>> m_replies;
    std::map<std::string, int> m_calls;
    std::optional<std::string> m_spindumpOutput;
    std::chrono::milliseconds m_runTime{0};
};

class FixedWorkspace final : public Workspace {
public:
    explicit FixedWorkspace(std::vector<WorkspaceApplication> apps) : m_apps(std::move(apps)) {}
    std::vector<WorkspaceApplication> runningApplications() const override { return m_apps; }
    std::optional<std::string> mainBundleIdentifier() const override { return kLullwickBundleIdentifier; }

private:
    std::vector<WorkspaceApplication> m_apps;
};

// Remembers every write: "clear" and "set:<text>".
class RecordingPasteboard final : public Pasteboard {
public:
    void clearContents() override;
    void setString(const QString& text) override;
    QString contents() const { return m_contents; }
    QStringList operations() const { return m_operations; }

private:
    QString m_contents;
    QStringList m_operations;
};

// Remembers every request: "openSystemMonitor", "openSettings:<pane key>", "revealFile:<path>".
class RecordingDesktop final : public DesktopServices {
    Q_OBJECT
public:
    using DesktopServices::DesktopServices;
    void openSystemMonitor() override { requests.append("openSystemMonitor"); }
    void openSettings(SettingsPane pane) override { requests.append("openSettings:" + key(pane)); }
    bool canOpenSettings(SettingsPane pane) const override { return !unopenable.contains(key(pane)); }
    void revealFile(const QString& path) override { requests.append("revealFile:" + path); }
    QStringList requests;
    // Panes (by key) with nothing here to open them, as a settings app that is not installed.
    QStringList unopenable;

private:
    static QString key(SettingsPane pane) { return QString::fromLatin1(settingsPaneKey(pane).data()); }
};

// One window content with scripted tools behind both models.
class Scenario : public QObject {
    Q_OBJECT
    Q_PROPERTY(lullwick::ui::ContentController* controller READ controller CONSTANT)
    Q_PROPERTY(QString pasteboard READ pasteboard)
    Q_PROPERTY(QStringList pasteboardOperations READ pasteboardOperations)
    Q_PROPERTY(QStringList desktopRequests READ desktopRequests)
    Q_PROPERTY(QString reportsDir READ reportsDir CONSTANT)
    Q_PROPERTY(int assertionReadings READ assertionReadings)

public:
    // What the assertion listing does: "fixture" (the realistic listing), "empty" (no
    // assertions), "fail" (pmset cannot start), "failAfterFirst", "hold" (every reading waits for
    // releaseAssertions()), "holdAfterFirst" (the first reading answers, later ones wait).
    // What the restart side does: "fixture", "holdAnalyze", "holdAfterFirstAnalyze",
    // "holdDecode", "decodeFails", "noStall".
    struct Options {
        std::string assertions = "fixture";
        std::string restart = "fixture";
        LocaleSettings locale{"en_US", "UTC"};
        // When set, both models come from here instead of the scripted tools: the live
        // Linux readings of a test laptop, for its screen tests and pictures.
        std::function<std::pair<AssertionsModel*, RestartModel*>()> liveModels;
        // Instead of the realistic listing: this text, with a name for each created-for
        // pid it mentions (the path ps prints), and the time each assertion-side run takes.
        std::optional<std::string> listing;
        std::map<int, std::string> names;
        std::chrono::milliseconds toolRunTime{0};
    };

    explicit Scenario(const Options& options, QObject* parent = nullptr);
    ~Scenario() override;

    ui::ContentController* controller() const { return m_controller; }
    QString pasteboard() const { return m_pasteboard->contents(); }
    QStringList pasteboardOperations() const { return m_pasteboard->operations(); }
    QStringList desktopRequests() const { return m_desktop->requests; }
    QString reportsDir() const;
    int assertionReadings() const;

    Q_INVOKABLE void releaseAssertions() { m_assertionsRunner->release(); }
    // What every later assertion reading answers, as a change on the computer would.
    void replaceListing(const std::string& listing);
    // A settings pane, by its key ("battery"), that nothing here opens.
    Q_INVOKABLE void cannotOpen(const QString& pane) { m_desktop->unopenable.append(pane); }
    Q_INVOKABLE void releaseRestart() { m_restartRunner->release(); }
    // The report a tab's Copy must produce, computed independently of the controller.
    Q_INVOKABLE QString expectedReport(int tab) const;
    // The shown reading as `lullwick-report details --format json` writes it.
    Q_INVOKABLE QString detailsJson() const;

    // Files to open as saved listings, in the scenario's own folder, each last written at
    // savedTime(). The text of a preview fixture, to fill them with.
    Q_INVOKABLE QUrl saveFile(const QString& name, const QString& contents);
    Q_INVOKABLE QString fixtureText(const QString& name) const;
    Q_INVOKABLE QUrl folderUrl() const;
    // A file this process cannot read: {"url": …, "reason": the system's words}.
    Q_INVOKABLE QVariantMap unreadableFile();
    Q_INVOKABLE void setSavedListingLimit(qint64 bytes);

    // The instant every scripted reading is taken at.
    static Timestamp fixtureTime();
    // 2026-12-17 10:02:46 UTC: when the saved files were last written.
    static Timestamp savedTime();

private:
    QTemporaryDir m_dir;
    std::shared_ptr<ScriptedRunner> m_assertionsRunner;
    std::shared_ptr<ScriptedRunner> m_restartRunner;
    std::shared_ptr<RecordingPasteboard> m_pasteboard;
    LocaleSettings m_locale;
    RecordingDesktop* m_desktop = nullptr;
    ui::ContentController* m_controller = nullptr;
};

}  // namespace lullwick::preview
