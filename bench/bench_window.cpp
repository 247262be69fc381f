// The real window, offscreen, over scripted tools with a listing of N entries.
//   bench_window start N     start to the Summary painted (ms) and peak memory (KiB)
//   bench_window scroll N [PIXELS]   median frame time scrolling the Summary, then the
//                                    Details, PIXELS a frame (120; 0: most of a page)
//   bench_window refresh N   one refresh painted against its bare tool runs (ms)
//   bench_window details N   the Details tab, first opened, painted (ms) and peak memory (KiB)
// One measure per process, so each peak memory is that size's own; bench/window.sh runs
// them all and prints the ratios.
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "PeakMemory.h"
#include "ui/Window.h"
#include "ui/preview/Scripted.h"

Q_IMPORT_QML_PLUGIN(LullwickPlugin)

namespace {

using lullwick::preview::Scenario;
using lullwick::preview::ScriptedRunner;

QElapsedTimer g_clock;

// The created-for pids the listing names, each with its scripted ps answer.
constexpr int kCreatedForPids = 10;
constexpr int kFirstCreatedForPid = 2210;

// N entries cycling through the shapes of the preview listing: audio with a created-for
// pid and resources, caffeinate with details and a timeout, a display assertion, a
// user-activity tickle with a timeout, a background task.
std::string listing(int entries) {
    std::string text =
        "2026-05-18 15:18:46 +0200 \nAssertion status system-wide:\n"
        "   BackgroundTask                 1\n   ApplePushServiceTask           0\n"
        "   UserIsActive                   1\n   PreventUserIdleDisplaySleep    1\n"
        "   PreventSystemSleep             0\n   ExternalMedia                  0\n"
        "   PreventUserIdleSystemSleep     1\n   NetworkClientActive            0\n"
        "Listed by owning process:\n";
    char line[512];
    for (int i = 0; i < entries; ++i) {
        const int pid = 300 + i;
        const unsigned id = 0x18d2cu + static_cast<unsigned>(i);
        const int h = i % 24, m = i % 60, s = (i * 7) % 60;
        switch (i % 5) {
            case 0:
                std::snprintf(line, sizeof line,
                              "   pid %d(coreaudiod): [0x0002d45f%08x] %02d:%02d:%02d PreventUserIdleSystemSleep "
                              "named: \"com.apple.audio.context%d.preventuseridlesleep\" \n"
                              "\tCreated for PID: %d. \n\tResources: audio-out BuiltInSpeakerDevice\n",
                              pid, id, h, m, s, i, kFirstCreatedForPid + (i / 5) % kCreatedForPids);
                break;
            case 1:
                std::snprintf(line, sizeof line,
                              "   pid %d(caffeinate): [0x00045477%08x] %02d:%02d:%02d PreventUserIdleSystemSleep "
                              "named: \"caffeinate command-line tool\" \n"
                              "\tDetails: caffeinate asserting on behalf of '/bin/zsh' (pid %d)\n"
                              "\tLocalized=THE CAFFEINATE TOOL IS PREVENTING SLEEP.\n"
                              "\tTimeout will fire in 1597 secs Action=TimeoutActionRelease\n",
                              pid, id, h, m, s, 1840 + i);
                break;
            case 2:
                std::snprintf(line, sizeof line,
                              "   pid %d(Safari): [0x0000c8a4%08x] %02d:%02d:%02d PreventUserIdleDisplaySleep "
                              "named: \"Playing video %d\" \n",
                              pid, id, h, m, s, i);
                break;
            case 3:
                std::snprintf(line, sizeof line,
                              "   pid %d(WindowServer): [0x0000c4b1%08x] %02d:%02d:%02d UserIsActive named: "
                              "\"com.apple.iohideventsystem.queue.tickle serviceID:100000488 "
                              "service:AppleMultitouchDevice eventType:11\" \n"
                              "\tTimeout will fire in 599 secs Action=TimeoutActionRelease\n",
                              pid, id, h, m, s);
                break;
            default:
                std::snprintf(line, sizeof line,
                              "   pid %d(backupd): [0x0000d0b0%08x] %02d:%02d:%02d BackgroundTask named: "
                              "\"com.apple.backupd.session\" \n",
                              pid, id, h, m, s);
                break;
        }
        text += line;
    }
    text +=
        "Kernel Assertions: 0x4=USB\n"
        "   id=500  level=255 0x4=USB mod=5/18/26, 9:02 AM description=com.apple.usb.externaldevice.14100000 "
        "owner=Keyboard\nIdle sleep preventers: IODisplayWrangler\n";
    return text;
}

Scenario::Options options(int entries, std::chrono::milliseconds toolRunTime) {
    Scenario::Options o;
    o.listing = listing(entries);
    for (int k = 0; k < kCreatedForPids; ++k) {
        o.names[kFirstCreatedForPid + k] = "/Applications/App" + std::to_string(k) + ".app/Contents/MacOS/App";
    }
    o.toolRunTime = toolRunTime;
    return o;
}

bool readingDone(lullwick::ui::ContentController* c) {
    return c->model()->hasSnapshot() && !c->model()->isFetching();
}

// The Flickable behind a screen: the screen itself or its scroll view's content item.
QQuickItem* flickableOf(QQuickWindow* window, const char* objectName) {
    auto* screen = window->findChild<QQuickItem*>(QString::fromLatin1(objectName));
    if (!screen) return nullptr;
    if (screen->inherits("QQuickFlickable")) return screen;
    if (auto* found = screen->findChild<QQuickItem*>(QStringLiteral("flickable"))) return found;
    auto* content = screen->property("contentItem").value<QQuickItem*>();
    return content && content->inherits("QQuickFlickable") ? content : nullptr;
}

// Scrolls `pixels` a frame (0: nine tenths of a page), back up at either end, and
// returns the median time between frames.
double medianFrameMs(QQuickWindow* window, QQuickItem* flickable, int frames, double pixels) {
    std::vector<qint64> swaps;
    std::atomic<qint64> lastSwap{0};
    std::atomic<int> swapCount{0};
    auto connection = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            lastSwap = g_clock.nsecsElapsed();
            ++swapCount;
        },
        Qt::DirectConnection);
    double direction = 1;
    int seen = 0;
    for (int frame = 0; frame <= frames; ++frame) {
        const double step = pixels > 0 ? pixels : flickable->height() * 0.9;
        const double maxY = std::max(0.0, flickable->property("contentHeight").toDouble() - flickable->height());
        double y = flickable->property("contentY").toDouble() + direction * step;
        if (y >= maxY || y <= 0) {
            direction = -direction;
            y = std::clamp(y, 0.0, maxY);
        }
        flickable->setProperty("contentY", y);
        window->requestUpdate();
        if (!lullwick::preview::waitUntil([&] { return swapCount > seen; }, 20000)) break;
        seen = swapCount;
        swaps.push_back(lastSwap);
    }
    QObject::disconnect(connection);
    std::vector<double> gaps;
    for (std::size_t i = 1; i < swaps.size(); ++i) gaps.push_back(static_cast<double>(swaps[i] - swaps[i - 1]) / 1e6);
    if (gaps.empty()) return -1;
    std::nth_element(gaps.begin(), gaps.begin() + static_cast<long>(gaps.size() / 2), gaps.end());
    return gaps[gaps.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
    g_clock.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    lullwick::ui::configureApplication(app);
    const QString mode = argc >= 3 ? QString::fromLocal8Bit(argv[1]) : QString();
    const int entries = argc >= 3 ? std::atoi(argv[2]) : 0;
    // Pixels a frame while scrolling: a fast wheel or flick by default.
    const double scrollStep = argc >= 4 ? std::atof(argv[3]) : 120;
    if ((mode != "start" && mode != "scroll" && mode != "refresh" && mode != "details") || entries < 0) {
        std::fprintf(stderr, "usage: bench_window start|refresh|details N | scroll N [PIXELS]\n");
        return 2;
    }

    // A refresh is measured against tool runs that take as long as real ones roughly do.
    const std::chrono::milliseconds toolRunTime{mode == "refresh" ? 10 : 0};
    Scenario scenario(options(entries, toolRunTime));
    lullwick::ui::ContentController* controller = scenario.controller();

    // The first frame swapped after a moment (the snapshot's arrival, the refresh's end).
    std::atomic<qint64> armedAt{-1};
    std::atomic<qint64> paintedAt{-1};
    auto arm = [&] {
        paintedAt = -1;
        armedAt = g_clock.nsecsElapsed();
    };
    QObject::connect(controller->model(), &lullwick::AssertionsModel::snapshotChanged, controller, [&] {
        if (mode == "start" && paintedAt < 0 && armedAt < 0) arm();
    });

    QQmlApplicationEngine engine;
    QQuickWindow* window = lullwick::ui::loadMainWindow(engine, controller, nullptr);
    if (!window) return 1;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            if (armedAt >= 0 && paintedAt < 0) paintedAt = g_clock.nsecsElapsed();
        },
        Qt::DirectConnection);

    const auto painted = [&] {
        return lullwick::preview::waitUntil([&] { return paintedAt >= 0; }, 600000);
    };
    const auto ready = [&] { return lullwick::preview::waitUntil([&] { return readingDone(controller); }, 600000); };

    if (mode == "start") {
        if (!painted()) return 1;
        const double ms = static_cast<double>(paintedAt) / 1e6;
        std::printf("start entries=%d painted_ms=%.1f", entries, ms);
        std::fflush(stdout);
        // The peak once the names have arrived and the window has settled.
        if (!ready()) return 1;
        lullwick::preview::settle(300);
        std::printf(" peak_kib=%ld\n", peakResidentKiB());
        return 0;
    }

    if (!ready()) {
        std::fprintf(stderr, "the scripted reading did not finish\n");
        return 1;
    }

    if (mode == "details") {
        // The tab is built when first shown, all its text at once.
        lullwick::preview::settle(300);
        arm();
        const qint64 start = armedAt;
        controller->setSelectedTab(2);
        window->requestUpdate();
        if (!painted()) return 1;
        std::printf("details entries=%d painted_ms=%.1f", entries, static_cast<double>(paintedAt - start) / 1e6);
        lullwick::preview::settle(300);
        std::printf(" peak_kib=%ld\n", peakResidentKiB());
        return 0;
    }

    if (mode == "scroll") {
        lullwick::preview::settle(300);
        const char* screens[] = {"summaryView", "detailsView"};
        const int tabs[] = {0, 2};
        for (int i = 0; i < 2; ++i) {
            controller->setSelectedTab(tabs[i]);
            lullwick::preview::settle(300);
            QQuickItem* flickable = flickableOf(window, screens[i]);
            if (!flickable) {
                std::fprintf(stderr, "no scrolling area in %s\n", screens[i]);
                return 1;
            }
            std::printf("scroll entries=%d screen=%s median_frame_ms=%.2f\n", entries, screens[i],
                        medianFrameMs(window, flickable, 300, scrollStep));
            std::fflush(stdout);
        }
        return 0;
    }

    // refresh: the window's refresh, from the click to its last change painted ...
    lullwick::preview::settle(300);
    arm();
    const qint64 start = armedAt;
    controller->refresh();
    if (!lullwick::preview::waitUntil([&] { return controller->model()->isFetching(); }, 10000)) return 1;
    if (!lullwick::preview::waitUntil([&] { return readingDone(controller); }, 600000)) return 1;
    arm();
    window->requestUpdate();
    if (!painted()) return 1;
    const double refreshMs = static_cast<double>(paintedAt - start) / 1e6;

    // ... against the same tool runs one after the other, with nothing else.
    ScriptedRunner bare;
    const Scenario::Options o = options(entries, toolRunTime);
    bare.script("/usr/bin/pmset -g assertions", {ScriptedRunner::output(*o.listing)});
    bare.script("/usr/bin/pmset -g", {ScriptedRunner::output(lullwick::preview::readFixture("settings.txt"))});
    for (const auto& [pid, path] : o.names) bare.script("/bin/ps -p " + std::to_string(pid) + " -o comm=", {ScriptedRunner::output(path + "\n")});
    bare.setRunTime(toolRunTime);
    QElapsedTimer bareClock;
    bareClock.start();
    bare.run("/usr/bin/pmset", {"-g", "assertions"});
    bare.run("/usr/bin/pmset", {"-g"});
    for (const auto& entry : o.names) bare.run("/bin/ps", {"-p", std::to_string(entry.first), "-o", "comm="});
    const double bareMs = static_cast<double>(bareClock.nsecsElapsed()) / 1e6;
    std::printf("refresh entries=%d painted_ms=%.1f bare_tool_runs_ms=%.1f ratio=%.2f\n", entries, refreshMs, bareMs,
                refreshMs / bareMs);
    return 0;
}
