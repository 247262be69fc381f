#include "ui/preview/Scripted.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "mac/MacRestartSource.h"
#include "mac/PMSetService.h"
#include "mac/PmsetLogHistory.h"
#include "model/HistoryStory.h"
#include "reports/HistoryReport.h"
#include "reports/Clipboards.h"
#include "reports/JsonReports.h"
#include "mac/RestartBlockerService.h"
#include "state/AssertionsModel.h"
#include "state/RestartModel.h"

namespace lullwick::preview {

namespace {
// The power log the History tab tells.
constexpr const char* kHistoryLog = "pmset-log.txt";
}  // namespace

std::string readFixture(const std::string& name) {
    std::ifstream in(std::string(LULLWICK_PREVIEW_DATA_DIR) + "/" + name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool waitUntil(const std::function<bool()>& done, int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

void settle(int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// ---- ScriptedRunner ------------------------------------------------------------------

void ScriptedRunner::script(const std::string& command, std::vector<Reply> replies) {
    std::lock_guard lock(m_mutex);
    m_replies[command] = std::move(replies);
}

void ScriptedRunner::setSpindumpOutput(std::optional<std::string> text) {
    std::lock_guard lock(m_mutex);
    m_spindumpOutput = std::move(text);
}

void ScriptedRunner::release() {
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
    }
    m_released.notify_all();
}

int ScriptedRunner::calls(const std::string& command) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_calls.find(command);
    return it == m_calls.end() ? 0 : it->second;
}

ScriptedRunner::Reply ScriptedRunner::output(std::string standardOutput, bool held) {
    Reply reply;
    reply.result.standardOutput = std::move(standardOutput);
    reply.held = held;
    return reply;
}

ScriptedRunner::Reply ScriptedRunner::launchFailure(std::string message) {
    Reply reply;
    reply.result.launchError = std::move(message);
    return reply;
}

void ScriptedRunner::setRunTime(std::chrono::milliseconds time) {
    std::lock_guard lock(m_mutex);
    m_runTime = time;
}

ProcessResult ScriptedRunner::run(const std::string& executable, const std::vector<std::string>& arguments) {
    std::chrono::milliseconds runTime;
    {
        std::lock_guard lock(m_mutex);
        runTime = m_runTime;
    }
    if (runTime.count() > 0) std::this_thread::sleep_for(runTime);

    // spindump's output path is a fresh private file each time, so its replies are
    // scripted under the executable alone.
    std::string command = executable;
    if (executable != RestartBlockerService::spindumpPath) {
        for (const std::string& argument : arguments) command += " " + argument;
    }

    std::unique_lock lock(m_mutex);
    const int call = m_calls[command]++;
    Reply reply;
    if (const auto it = m_replies.find(command); it != m_replies.end() && !it->second.empty()) {
        reply = it->second[std::min<std::size_t>(static_cast<std::size_t>(call), it->second.size() - 1)];
    } else {
        reply = launchFailure("No such file or directory");
    }
    if (reply.held) m_released.wait(lock, [this] { return m_open; });

    if (executable == RestartBlockerService::spindumpPath && m_spindumpOutput) {
        // spindump -i REPORT -o OUTPUT -noBinary writes the decoded report to OUTPUT.
        for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
            if (arguments[i] == "-o") {
                std::ofstream(arguments[i + 1], std::ios::binary) << *m_spindumpOutput;
                break;
            }
        }
    }
    return reply.result;
}

// ---- Recorders -----------------------------------------------------------------------

void RecordingPasteboard::clearContents() {
    m_contents.clear();
    m_operations.append(QStringLiteral("clear"));
}

void RecordingPasteboard::setString(const QString& text) {
    m_contents = text;
    m_operations.append(QStringLiteral("set:") + text);
}

// ---- Scenario ------------------------------------------------------------------------

namespace {

constexpr const char* kAssertionsCommand = "/usr/bin/pmset -g assertions";
constexpr const char* kSettingsCommand = "/usr/bin/pmset -g";
constexpr const char* kStallReportName = "shutdown_stall_2026-05-18-151846_Mac.shutdownStall";

void scriptNames(ScriptedRunner& runner) {
    runner.script("/bin/ps -p 2210 -o comm=",
                  {ScriptedRunner::output("/Applications/Spotify.app/Contents/MacOS/Spotify\n")});
}

std::vector<ScriptedRunner::Reply> assertionReplies(const std::string& mode, const std::string& listing) {
    if (mode == "fail") return {ScriptedRunner::launchFailure("No such file or directory")};
    if (mode == "hold") return {ScriptedRunner::output(listing, true)};
    if (mode == "failAfterFirst") {
        return {ScriptedRunner::output(listing), ScriptedRunner::launchFailure("No such file or directory")};
    }
    if (mode == "holdAfterFirst") {
        return {ScriptedRunner::output(listing), ScriptedRunner::output(listing, true)};
    }
    return {ScriptedRunner::output(listing)};
}

std::string emptyListing() {
    return "2026-05-18 15:18:46 +0200 \nAssertion status system-wide:\n"
           "   PreventUserIdleSystemSleep     0\nListed by owning process:\nNo kernel assertions.\n";
}

}  // namespace

Timestamp Scenario::fixtureTime() {
    // 2026-05-18 13:18:46 UTC
    return Timestamp{std::chrono::seconds{1779110326}};
}

Scenario::Scenario(const Options& options, QObject* parent)
    : QObject(parent),
      m_assertionsRunner(std::make_shared<ScriptedRunner>()),
      m_restartRunner(std::make_shared<ScriptedRunner>()),
      m_pasteboard(std::make_shared<RecordingPasteboard>()),
      m_locale(options.locale) {
    m_desktop = new RecordingDesktop;
    if (options.liveModels) {
        auto [liveModel, liveRestartModel] = options.liveModels();
        m_controller =
            new ui::ContentController(liveModel, liveRestartModel, m_pasteboard, m_desktop, options.locale, this);
        return;
    }

    const auto clock = [] { return fixtureTime(); };

    // Summary and Details side.
    const std::string listing = options.listing            ? *options.listing
                                : options.assertions == "empty" ? emptyListing()
                                                                : readFixture("assertions.txt");
    m_assertionsRunner->script(kAssertionsCommand, assertionReplies(options.assertions, listing));
    m_assertionsRunner->script(kSettingsCommand, {ScriptedRunner::output(readFixture("settings.txt"))});
    if (options.listing) {
        for (const auto& [pid, path] : options.names) {
            m_assertionsRunner->script("/bin/ps -p " + std::to_string(pid) + " -o comm=",
                                       {ScriptedRunner::output(path + "\n")});
        }
    } else {
        scriptNames(*m_assertionsRunner);
    }
    m_assertionsRunner->setRunTime(options.toolRunTime);
    auto* model = new AssertionsModel(std::make_shared<PMSetService>(m_assertionsRunner, clock));

    // Restart side: its own listing read, the loginwindow log, a stall report on disk.
    const QString reports = m_dir.filePath(QStringLiteral("reports"));
    const QString temporary = m_dir.filePath(QStringLiteral("tmp"));
    QDir().mkpath(reports);
    QDir().mkpath(temporary);
    if (options.restart != "noStall") {
        std::ofstream(QDir(reports).filePath(kStallReportName).toStdString()) << "binary stall data\n";
    }
    const std::string restartListing = readFixture("assertions-update.txt");
    std::vector<ScriptedRunner::Reply> restartReplies{ScriptedRunner::output(restartListing)};
    if (options.restart == "holdAnalyze") restartReplies = {ScriptedRunner::output(restartListing, true)};
    if (options.restart == "holdAfterFirstAnalyze") {
        restartReplies.push_back(ScriptedRunner::output(restartListing, true));
    }
    m_restartRunner->script(kAssertionsCommand, restartReplies);
    m_restartRunner->script(
        "/usr/bin/log show --last 10m --predicate process == \"loginwindow\" --info --style compact",
        {ScriptedRunner::output(readFixture("loginwindow.log"))});
    m_restartRunner->script(RestartBlockerService::spindumpPath,
                            {ScriptedRunner::output("", options.restart == "holdDecode")});
    if (options.restart != "decodeFails") m_restartRunner->setSpindumpOutput(readFixture("stall-decoded.txt"));

    RestartBlockerService::Options serviceOptions;
    serviceOptions.runner = m_restartRunner;
    serviceOptions.reportsDir = reports.toStdString();
    serviceOptions.temporaryDirectory = temporary.toStdString();
    serviceOptions.clock = clock;
    auto workspace = std::make_shared<FixedWorkspace>(std::vector<WorkspaceApplication>{
        {"Pages", "com.apple.iWork.Pages", 2301, ActivationPolicy::regular},
        {"Safari", "com.apple.Safari", 812, ActivationPolicy::regular},
        {"Terminal", "com.apple.Terminal", 1790, ActivationPolicy::regular},
        {"Lullwick", kLullwickBundleIdentifier, 4410, ActivationPolicy::regular},
        {"Spotlight", "com.apple.Spotlight", 377, ActivationPolicy::accessory},
    });
    auto* restartModel =
        new RestartModel(std::make_shared<MacRestartSource>(std::make_shared<PMSetService>(m_restartRunner, clock),
                                                            std::make_shared<RestartBlockerService>(serviceOptions)),
                         workspace);

    m_controller = new ui::ContentController(model, restartModel, m_pasteboard, m_desktop, options.locale, this);

    // History side: a Mac's night from a saved power log, told as at the scripted readings.
    HistoryQuery history;
    history.file = std::string(LULLWICK_PREVIEW_DATA_DIR) + "/" + kHistoryLog;
    m_controller->setHistoryModel(new ui::HistoryModel(std::make_shared<PmsetLogHistorySource>(), history, clock, options.locale));
}

Scenario::~Scenario() {
    // Let every waiting tool run finish, so the models' executors can wind down.
    m_assertionsRunner->release();
    m_restartRunner->release();
    delete m_controller;
}

Timestamp Scenario::savedTime() { return Timestamp{std::chrono::seconds{1797501766}}; }

QUrl Scenario::saveFile(const QString& name, const QString& contents) {
    const QString path = m_dir.filePath(QStringLiteral("saved/") + name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    std::ofstream(QFile::encodeName(path).toStdString(), std::ios::binary) << contents.toStdString();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(savedTime().time_since_epoch()).count();
    const struct timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
    return QUrl::fromLocalFile(path);
}

QString Scenario::fixtureText(const QString& name) const {
    return QString::fromStdString(readFixture(name.toStdString()));
}

QUrl Scenario::folderUrl() const {
    const QString path = m_dir.filePath(QStringLiteral("saved/folder.txt"));
    QDir().mkpath(path);
    return QUrl::fromLocalFile(path);
}

QVariantMap Scenario::unreadableFile() {
    if (::geteuid() != 0) {
        const QUrl url = saveFile(QStringLiteral("locked.txt"), QStringLiteral("locked\n"));
        QFile::setPermissions(url.toLocalFile(), QFileDevice::Permissions());
        return {{"url", url}, {"reason", QString::fromUtf8(std::strerror(EACCES))}};
    }
    // Root reads any file whatever its mode, but no one can open a socket as a file.
    const QString path = m_dir.filePath(QStringLiteral("saved/socket.txt"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    std::strncpy(address.sun_path, encoded.constData(), sizeof address.sun_path - 1);
    ::bind(fd, reinterpret_cast<const struct sockaddr*>(&address), sizeof address);
    ::close(fd);
    return {{"url", QUrl::fromLocalFile(path)}, {"reason", QString::fromUtf8(std::strerror(ENXIO))}};
}

void Scenario::setSavedListingLimit(qint64 bytes) {
    m_controller->model()->setSavedListingLimit(static_cast<std::uintmax_t>(bytes));
}

int Scenario::assertionReadings() const { return m_assertionsRunner->calls(kAssertionsCommand); }

void Scenario::replaceListing(const std::string& listing) {
    m_assertionsRunner->script(kAssertionsCommand, {ScriptedRunner::output(listing)});
}

QString Scenario::reportsDir() const { return m_dir.filePath(QStringLiteral("reports")); }

QString Scenario::detailsJson() const {
    const AssertionsModel& model = *m_controller->model();
    if (!model.snapshot()) return {};
    return QString::fromStdString(jsonreports::details(*model.snapshot(), model.settingsRaw(), "saved.json", m_locale));
}

QString Scenario::expectedReport(int tab) const {
    const AssertionsModel& model = *m_controller->model();
    switch (tab) {
        case 0:
            return QString::fromStdString(
                SummaryClipboard::text(model.snapshot(), model.resolvedNames(), m_locale));
        case 1:
            return QString::fromStdString(
                RestartClipboard::text(m_controller->restartModel()->analysis(), m_locale));
        case 3: {
            HistoryQuery query;
            query.now = fixtureTime();
            const HistoryStory story = tellHistory(PmsetLogHistorySource::parse(readFixture(kHistoryLog), query));
            return QString::fromStdString(historyreport::text(story, m_locale));
        }
        default:
            return QString::fromStdString(DetailsClipboard::text(model.snapshot(), model.settingsRaw(), model.words()));
    }
}

}  // namespace lullwick::preview
