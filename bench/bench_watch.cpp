// The live watch, measured against the real services on private buses (the test
// support's RealLogind, RealGnomeSession and RealPowerDevil), in one run:
//   bench_watch [SECONDS] [memory]   (default 60; "memory": that measure alone)
// - idle: the window's CPU time while nothing changes for SECONDS, watching against the
//   same window not watching, and `lullwick-report watch`'s over the same time;
// - latency: from a lock taken with the real systemd-inhibit, gnome-session-inhibit or a
//   PowerDevil inhibition to its row in the window, painted;
// - memory: the window's resident memory after 10,000 changes against after 10.
// Prints one line per measure and the ratios with their goals.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "linux/LinuxAssertionSource.h"
#include "linux/LinuxChangeWatch.h"
#include "mac/MacWords.h"
#include "mac/PMSetService.h"
#include "state/AssertionsModel.h"
#include "state/RestartModel.h"
#include "support/LinuxBusFixture.h"
#include "support/RealServices.h"
#include "ui/ContentController.h"
#include "ui/Window.h"
#include "ui/preview/Scripted.h"

Q_IMPORT_QML_PLUGIN(LullwickPlugin)

namespace {

using namespace lullwick;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A process's CPU seconds so far, from /proc (this bench runs on Linux only).
double cpuSecondsOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) fields >> skip;  // state … cmajflt
    long utime = 0, stime = 0;
    fields >> utime >> stime;
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

long residentKiB() {
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE) / 1024;
}

// The event loop left to wait, as the application's own would.
void pumpFor(std::chrono::milliseconds time) {
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Whether the window's reading holds a row with this reason (its screens are made from
// that reading the moment it comes).
bool showsReason(const AssertionsModel& model, const QString& reason) {
    if (!model.snapshot()) return false;
    const std::string wanted = reason.toStdString();
    for (const Assertion& row : model.snapshot()->assertions) {
        if (row.namedReason() == wanted) return true;
    }
    return false;
}

// The window on the live Linux reading, offscreen and shown.
struct LiveWindow {
    LiveWindow() {
        model = new AssertionsModel(std::make_shared<LinuxAssertionSource>());
        controller = new ui::ContentController(model, new RestartModel, std::make_shared<preview::RecordingPasteboard>(),
                                               new preview::RecordingDesktop, LocaleSettings{"en_US", "UTC"}, &engine);
        controller->watchLiveReading([] { return linuxbus::makeLinuxChangeWatch(); });
        window = ui::loadMainWindow(engine, controller, nullptr);
        window->show();
        controller->start();
        pumpUntil([&] { return model->hasSnapshot() && !model->isFetching(); }, 10s);
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] { lastFrame = Clock::now(); });
    }
    // From `start` to the row for `reason` shown and the frame after it painted, in ms.
    double msUntilPainted(Clock::time_point start, const QString& reason) {
        if (!pumpUntil([&] { return showsReason(*model, reason); }, 10s)) return -1;
        const auto shown = Clock::now();
        pumpUntil([&] { return lastFrame > shown; }, 1s);
        return std::chrono::duration<double, std::milli>(lastFrame - start).count();
    }

    QQmlApplicationEngine engine;
    AssertionsModel* model = nullptr;
    ui::ContentController* controller = nullptr;
    QQuickWindow* window = nullptr;
    Clock::time_point lastFrame{};
};

// A lock taken (by a call that returns once its service lists it) to its row painted:
// from the moment the service listed it, and from the moment it was asked for (which
// also counts the tool's start and the listing's own polls), in ms.
struct Latency {
    double fromListed = -1;
    double fromAsked = -1;
};
Latency latency(LiveWindow& w, const QString& reason, const std::function<bool()>& take) {
    const auto asked = Clock::now();
    if (!take()) return {};
    const auto listed = Clock::now();
    const double fromListed = w.msUntilPainted(listed, reason);
    if (fromListed < 0) return {};
    return {fromListed, fromListed + std::chrono::duration<double, std::milli>(listed - asked).count()};
}

// Two readings, one row apart, in turn: each reading is a change.
class AlternatingSource final : public AssertionSource {
public:
    const Words& words() const override { return macWords(); }
    Result<AssertionsSnapshot, ReadingFailure> readAssertions() const override {
        const bool odd = (m_readings++ % 2) == 1;
        std::string listing =
            "2026-05-18 15:18:46 +0200 \nAssertion status system-wide:\n   PreventUserIdleSystemSleep     1\n"
            "Listed by owning process:\n"
            "   pid 312(coreaudiod): [0x0000000100000001] 00:42:10 PreventUserIdleSystemSleep named: \"audio\" \n";
        if (odd) listing += "   pid 501(backupd): [0x0000000100000002] 00:01:00 PreventSystemSleep named: \"Backing up\" \n";
        return PMSetService::parse(listing, std::chrono::system_clock::now());
    }
    std::string readSettings() const override { return {}; }
    std::optional<std::string> lookUpName(Pid) const override { return std::nullopt; }
    int readings() const { return m_readings; }

private:
    mutable std::atomic<int> m_readings{0};
};

// A watch that always has a sign: every reading is followed by another.
class EverChanging final : public ChangeWatch {
public:
    Outcome waitForChange(std::chrono::milliseconds) override {
        if (m_interrupted) return Outcome::interrupted;
        std::this_thread::sleep_for(1ms);
        return Outcome::changed;
    }
    void interrupt() noexcept override { m_interrupted = true; }
    std::vector<std::string> unwatched() const override { return {}; }

private:
    std::atomic<bool> m_interrupted{false};
};

void memory() {
    QQmlApplicationEngine engine;
    auto source = std::make_shared<AlternatingSource>();
    auto* model = new AssertionsModel(source);
    auto* controller = new ui::ContentController(model, new RestartModel, std::make_shared<preview::RecordingPasteboard>(),
                                                 new preview::RecordingDesktop, LocaleSettings{"en_US", "UTC"}, &engine);
    controller->watchLiveReading([] { return std::make_unique<EverChanging>(); });
    QQuickWindow* window = ui::loadMainWindow(engine, controller, nullptr);
    window->show();
    controller->start();
    pumpUntil([&] { return source->readings() >= 10; }, 60s);
    const long after10 = residentKiB();
    pumpUntil([&] { return source->readings() >= 10000; }, 600s);
    const long after10000 = residentKiB();
    controller->setWindowShown(false);
    std::printf("memory: resident after 10 changes %ld KiB, after %d changes %ld KiB: %.3fx (goal <= 1.1x)\n", after10,
                source->readings(), after10000, static_cast<double>(after10000) / static_cast<double>(after10));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    QGuiApplication app(argc, argv);
    ui::configureApplication(app);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // `bench_watch SECONDS memory`: the memory measure alone (it needs no services).
    if (argc > 2 && std::string(argv[2]) == "memory") {
        memory();
        return 0;
    }

    testsupport::LinuxBusFixture buses{{.logind = false, .gnome = false, .kde = testsupport::LinuxBusFixture::Kde::none}};
    testsupport::RealLogind logind;
    testsupport::RealGnomeSession gnome;
    if (logind.unavailable() || gnome.unavailable()) {
        std::fprintf(stderr, "needs the real logind and gnome-session: %s\n",
                     (logind.unavailable() ? *logind.unavailable() : *gnome.unavailable()).c_str());
        return 2;
    }
    // The usual few locks of a desktop, held all along.
    logind.hold("sleep", "NetworkManager", "NetworkManager needs to turn off networks", "delay");
    gnome.hold("org.gnome.Totem", "Playing a video", "idle");

    {
        LiveWindow w;
        // Idle: the same window not watching, then watching, each after it has settled
        // (the first seconds of a window are its own start-up, not the watch's).
        w.controller->setWindowShown(false);
        pumpFor(3s);
        double start = cpuSeconds();
        pumpFor(std::chrono::seconds(seconds));
        const double still = cpuSeconds() - start;
        w.controller->setWindowShown(true);
        pumpUntil([&] { return w.controller->liveWatch()->watching() && !w.model->isFetching(); }, 5s);
        pumpFor(3s);
        const int asked = w.controller->liveWatch()->refreshesAsked();
        start = cpuSeconds();
        pumpFor(std::chrono::seconds(seconds));
        const double watching = cpuSeconds() - start;
        std::printf("idle %ds: the watch asked for %d readings\n", seconds, w.controller->liveWatch()->refreshesAsked() - asked);
        std::printf("idle %ds: window watching %.3f s CPU (%.3f %% of a core), not watching %.3f s: %.2fx (goal <= 1.05x, "
                    "under 0.2 %%)\n",
                    seconds, watching, 100.0 * watching / seconds, still, still > 0 ? watching / still : 0.0);
        // Latency: each kind of lock to its row painted.
        const Latency gnomeMs = latency(w, "Playing Big Buck Bunny",
                                        [&] { return gnome.hold("org.gnome.Totem2", "Playing Big Buck Bunny", "idle"); });
        const Latency logindMs = latency(w, "Copying 40 GB to the NAS", [&] {
            return logind.hold("sleep", "Photo backup", "Copying 40 GB to the NAS", "block") > 0;
        });
        std::printf("latency: gnome-session-inhibit listed to row painted %.0f ms (goal <= 300 ms; %.0f ms from the "
                    "tool's start)\n",
                    gnomeMs.fromListed, gnomeMs.fromAsked);
        std::printf("latency: systemd-inhibit listed to row painted %.0f ms (goal <= 1500 ms; %.0f ms from the tool's "
                    "start)\n",
                    logindMs.fromListed, logindMs.fromAsked);
    }
    {
        // PowerDevil lists an inhibition about 5 s after it is asked: measured from then.
        testsupport::RealPowerDevil kde;
        if (kde.unavailable()) {
            std::printf("latency: PowerDevil not measured: %s\n", kde.unavailable()->c_str());
        } else {
            LiveWindow w;
            if (!kde.hold("Photo backup", "Rendering the holiday film")) {
                std::printf("latency: PowerDevil did not list the inhibition\n");
            } else {
                const auto listed = Clock::now();
                std::printf("latency: PowerDevil listing it to row painted %.0f ms (goal <= 300 ms)\n",
                            w.msUntilPainted(listed, "Rendering the holiday film"));
            }
        }
    }
    {
        // lullwick-report watch, idle for the same time.
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::freopen("/dev/null", "w", stdout);
            ::execl(LULLWICK_REPORT_PATH, "lullwick-report", "watch", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        std::this_thread::sleep_for(1s);
        const double before = cpuSecondsOf(pid);
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        const double used = cpuSecondsOf(pid) - before;
        ::kill(pid, SIGINT);
        ::waitpid(pid, nullptr, 0);
        std::printf("idle %ds: lullwick-report watch %.3f s CPU (%.3f %% of a core; goal under 0.2 %%)\n", seconds, used,
                    100.0 * used / seconds);
    }
    memory();
    return 0;
}
