// The real window, offscreen, following the real logind and gnome-session while it is
// shown: a lock taken appears as a row marked New, the header says it is watching, a
// lock let go leaves, and rows that come back after their source did not answer are not
// new. LULLWICK_LIVE_WINDOW_SHOT=FILE.png keeps a picture of the window
// with the new row, for looking at.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "desktop/DesktopServices.h"
#include "linux/LinuxAssertionSource.h"
#include "linux/LinuxChangeWatch.h"
#include "state/AssertionsModel.h"
#include "state/RestartModel.h"
#include "support/LinuxBusFixture.h"
#include "support/RealServices.h"
#include "../AccessibleWalk.h"
#include "ui/ContentController.h"
#include "ui/Window.h"
#include "ui/preview/Scripted.h"

Q_IMPORT_QML_PLUGIN(LullwickPlugin)

namespace lullwick {
namespace {

using namespace std::chrono_literals;
using testsupport::LinuxBusFixture;

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The row of the Summary's idle list for a reason, if there is one.
std::optional<ui::BlockerRowValue> idleRow(ui::ContentController& controller, const QString& reason) {
    auto* rows = controller.findChild<ui::BlockerRowsModel*>("idleSystem");
    for (int i = 0; rows && i < rows->count(); ++i) {
        const ui::BlockerRowValue row = rows->get(i);
        if (row.reasonLine.contains(reason) || row.title.contains(reason)) return row;
    }
    return std::nullopt;
}

// The tops of the row buttons a screen reader finds in the window, in the order it
// reads them.
std::vector<int> rowButtonTops(QQuickWindow* window) {
    std::vector<int> tops;
    for (QAccessibleInterface* node : uitest::walk(QAccessible::queryAccessibleInterface(window))) {
        if (node->role() == QAccessible::Button && !node->state().invisible &&
            node->text(QAccessible::Name).contains(u" for ")) {
            tops.push_back(node->rect().top());
        }
    }
    return tops;
}

TEST(LiveWindow, ARowAppearsMarkedNewAndLeavesWhileTheWindowIsShown) {
    LinuxBusFixture buses{{.logind = false, .gnome = false, .kde = LinuxBusFixture::Kde::none}};
    testsupport::RealLogind logind;
    if (logind.unavailable()) GTEST_SKIP() << *logind.unavailable();
    testsupport::RealGnomeSession gnome;
    if (gnome.unavailable()) GTEST_SKIP() << *gnome.unavailable();

    QQmlApplicationEngine engine;
    auto* model = new AssertionsModel(std::make_shared<LinuxAssertionSource>());
    auto* controller = new ui::ContentController(model, new RestartModel, std::make_shared<preview::RecordingPasteboard>(),
                                                 new preview::RecordingDesktop, LocaleSettings{"en_US", "UTC"}, &engine);
    controller->watchLiveReading([] { return linuxbus::makeLinuxChangeWatch(); });
    QQuickWindow* window = ui::loadMainWindow(engine, controller, nullptr);
    ASSERT_TRUE(window);
    window->show();
    controller->start();
    ASSERT_TRUE(pumpUntil([&] { return model->hasSnapshot() && controller->liveWatch()->watching(); }, 5s));
    EXPECT_TRUE(controller->header().statusText.startsWith(QString::fromUtf8("Watching \u00b7 updated ")))
        << controller->header().statusText.toStdString();

    ASSERT_GT(logind.hold("sleep", "Photo backup", "Copying 40 GB to the NAS", "block"), 0) << logind.lastFailure();
    ASSERT_TRUE(pumpUntil([&] { return idleRow(*controller, "Copying 40 GB").has_value(); }, 3s));
    const ui::BlockerRowValue row = *idleRow(*controller, "Copying 40 GB");
    EXPECT_TRUE(row.fresh);
    EXPECT_EQ(row.freshLabel, "New");
    pumpUntil([] { return false; }, 300ms);  // painted
    if (const char* shot = std::getenv("LULLWICK_LIVE_WINDOW_SHOT")) window->grabWindow().save(QString::fromLocal8Bit(shot));

    // The mark goes after a few seconds; the row stays.
    ASSERT_TRUE(pumpUntil([&] { return !idleRow(*controller, "Copying 40 GB").value_or(ui::BlockerRowValue{}).fresh; }, 7s));
    EXPECT_EQ(idleRow(*controller, "Copying 40 GB").value_or(ui::BlockerRowValue{}).freshLabel, "");

    // While a screen reader reads, rows a change brings in among those shown reach it
    // where they are shown.
    QAccessible::setActive(true);
    for (const char* who : {"Archive sync", "Music player", "Backup check"}) {
        ASSERT_GT(logind.hold("sleep", who, "Keeping awake", "block"), 0) << logind.lastFailure();
    }
    ASSERT_TRUE(pumpUntil([&] { return rowButtonTops(window).size() >= 8; }, 3s));
    pumpUntil([] { return false; }, 300ms);
    const std::vector<int> tops = rowButtonTops(window);
    EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end()));
    for (const char* who : {"Archive sync", "Music player", "Backup check"}) EXPECT_TRUE(logind.release(who));
    QAccessible::setActive(false);

    ASSERT_TRUE(logind.release("Photo backup"));
    EXPECT_TRUE(pumpUntil([&] { return !idleRow(*controller, "Copying 40 GB"); }, 3s));

    // Minimised, nothing is watched.
    window->showMinimized();
    EXPECT_TRUE(pumpUntil([&] { return !controller->liveWatch()->watching(); }, 2s));
}

// gnome-session hangs for a while, so a reading misses its list: once it answers again,
// its rows come back as they were, not marked New, for they were there all along.
TEST(LiveWindow, RowsASourceBringsBackAfterItDidNotAnswerAreNotMarkedNew) {
    LinuxBusFixture buses{{.logind = false, .gnome = false, .kde = LinuxBusFixture::Kde::none}};
    testsupport::RealLogind logind;
    if (logind.unavailable()) GTEST_SKIP() << *logind.unavailable();
    testsupport::RealGnomeSession gnome;
    if (gnome.unavailable()) GTEST_SKIP() << *gnome.unavailable();
    ASSERT_TRUE(gnome.hold("org.gnome.Totem", "Playing Big Buck Bunny", "idle"));

    QQmlApplicationEngine engine;
    auto* model = new AssertionsModel(std::make_shared<LinuxAssertionSource>());
    auto* controller = new ui::ContentController(model, new RestartModel, std::make_shared<preview::RecordingPasteboard>(),
                                                 new preview::RecordingDesktop, LocaleSettings{"en_US", "UTC"}, &engine);
    controller->watchLiveReading([] { return linuxbus::makeLinuxChangeWatch(); });
    QQuickWindow* window = ui::loadMainWindow(engine, controller, nullptr);
    ASSERT_TRUE(window);
    window->show();
    controller->start();
    ASSERT_TRUE(pumpUntil([&] { return idleRow(*controller, "Big Buck Bunny") && controller->liveWatch()->watching(); }, 5s));

    gnome.freeze();
    ASSERT_GT(logind.hold("sleep", "Photo backup", "Copying 40 GB to the NAS", "block"), 0) << logind.lastFailure();
    ASSERT_TRUE(pumpUntil([&] { return idleRow(*controller, "Copying 40 GB") && !idleRow(*controller, "Big Buck Bunny"); }, 6s));
    gnome.thaw();
    ASSERT_TRUE(pumpUntil([&] { return idleRow(*controller, "Big Buck Bunny").has_value(); }, 5s));
    EXPECT_FALSE(idleRow(*controller, "Big Buck Bunny")->fresh);
}

}  // namespace
}  // namespace lullwick

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    lullwick::ui::configureApplication(app);
    return RUN_ALL_TESTS();
}
