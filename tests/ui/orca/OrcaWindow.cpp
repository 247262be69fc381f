// The real window over scripted readings (the realistic listing), for the tests that read
// it with the real Orca (check_orca.py). It follows a live watch the test drives: each
// line on standard input is a command.
//   take      a lock is taken: the next reading holds one more entry, and the watch says so
//   release   the lock is let go
// Under Xvfb, with an at-spi bus on the session bus; it prints "ready" once shown.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QSocketNotifier>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

#include "../SignalledWatch.h"
#include "ui/ContentController.h"
#include "ui/Window.h"
#include "ui/preview/Scripted.h"

Q_IMPORT_QML_PLUGIN(LullwickPlugin)

namespace {

// The realistic listing with one more holder, as `pmset -g assertions` lists it.
std::string withTakenLock(std::string listing) {
    const std::string entry =
        "   pid 4242(Photo backup): [0x0000e11100019f01] 00:00:03 PreventUserIdleSystemSleep named: "
        "\"Copying 40 GB to the NAS\" \n";
    listing.insert(listing.find("Kernel Assertions:"), entry);
    return listing;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Scripted tools, not the desktop's buses: the session bus is the accessibility bus's.
    QGuiApplication app(argc, argv);
    lullwick::preview::Scenario scenario(lullwick::preview::Scenario::Options{});
    lullwick::ui::configureApplication(app);
    const std::string listing = lullwick::preview::readFixture("assertions.txt");
    std::atomic<int> signs{0};
    scenario.controller()->watchLiveReading([&signs] { return std::make_unique<lullwick::uitest::SignalledWatch>(&signs); });

    QQmlApplicationEngine engine;
    QQuickWindow* window = lullwick::ui::loadMainWindow(engine, scenario.controller(), nullptr);
    if (!window) {
        std::fprintf(stderr, "the window did not load\n");
        return 1;
    }

    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&commands, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            commands.setEnabled(false);
            return;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            const std::string command = pending.substr(0, end);
            if (command == "take") scenario.replaceListing(withTakenLock(listing));
            if (command == "release") scenario.replaceListing(listing);
            ++signs;
        }
    });

    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
