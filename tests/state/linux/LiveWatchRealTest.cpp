// The window's live watch against the real logind, gnome-session and PowerDevil: the
// model follows locks taken and let go while the window is shown, a burst is one or two
// readings, and a minimised window watches nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../TestSupport.h"
#include "linux/LinuxAssertionSource.h"
#include "linux/LinuxChangeWatch.h"
#include "state/AssertionsModel.h"
#include "state/LiveWatch.h"
#include "support/LinuxBusFixture.h"
#include "support/RealDesktopTest.h"
#include "support/RealServices.h"

namespace lullwick {
namespace {

using namespace std::chrono_literals;
using testing::pumpFor;
using testing::pumpUntil;
using testsupport::LinuxBusFixture;

bool shows(const AssertionsModel& model, std::string_view reason) {
    if (!model.snapshot()) return false;
    for (const Assertion& row : model.snapshot()->assertions) {
        if (row.namedReason() == reason) return true;
    }
    return false;
}

bool misses(const AssertionsModel& model, const std::string& source) {
    if (!model.snapshot()) return false;
    const std::vector<std::string>& unseen = model.snapshot()->unseen;
    return std::find(unseen.begin(), unseen.end(), source) != unseen.end();
}

// A model over the live Linux reading, read once, and its watch.
struct Watched {
    explicit Watched(LiveWatch::Factory makeWatch = [] { return linuxbus::makeLinuxChangeWatch(); })
        : model(std::make_shared<LinuxAssertionSource>()), watch(&model, std::move(makeWatch)) {
        model.startRefresh();
        pumpUntil([this] { return model.hasSnapshot() && !model.isFetching(); });
    }
    // Shown, and its first watched reading done.
    void show() {
        watch.setWindowShown(true);
        pumpUntil([this] { return watch.refreshesAsked() > 0 && !model.isFetching(); });
    }

    AssertionsModel model;
    LiveWatch watch;
};

using LiveWatchReal = testsupport::RealDesktopTest;

TEST_F(LiveWatchReal, FollowsLocksTakenAndLetGoWhileShown) {
    Watched w;
    w.show();
    ASSERT_TRUE(w.watch.watching());

    // GNOME's signal, then logind's poll.
    ASSERT_TRUE(w.model.hasSnapshot());
    ASSERT_TRUE(m_gnome.hold("org.gnome.Totem", "Playing Big Buck Bunny", "idle"));
    EXPECT_TRUE(pumpUntil([&] { return shows(w.model, "Playing Big Buck Bunny"); }, 2s));
    ASSERT_GT(m_logind.hold("sleep", "Photo backup", "Copying 40 GB to the NAS", "block"), 0) << m_logind.lastFailure();
    EXPECT_TRUE(pumpUntil([&] { return shows(w.model, "Copying 40 GB to the NAS"); }, 3s));

    ASSERT_TRUE(m_logind.release("Photo backup"));
    EXPECT_TRUE(pumpUntil([&] { return !shows(w.model, "Copying 40 GB to the NAS"); }, 3s));
    ASSERT_TRUE(m_gnome.release("org.gnome.Totem"));
    EXPECT_TRUE(pumpUntil([&] { return !shows(w.model, "Playing Big Buck Bunny"); }, 2s));
}

TEST_F(LiveWatchReal, ABurstOfAHundredIsAFewReadings) {
    Watched w;
    w.show();
    const int before = w.watch.refreshesAsked();
    std::vector<std::string> apps;
    for (int i = 0; i < 100; ++i) apps.push_back("org.example.Burst" + std::to_string(i));
    ASSERT_TRUE(m_gnome.holdAll(apps, "Part of a burst", "idle"));
    ASSERT_TRUE(pumpUntil(
        [&] {
            if (!w.model.snapshot() || w.model.isFetching()) return false;
            int held = 0;
            for (const Assertion& row : w.model.snapshot()->assertions) held += row.namedReason() == "Part of a burst";
            return held == 100;
        },
        5s));
    // A hundred signals, coalesced: far fewer readings than signs.
    EXPECT_LE(w.watch.refreshesAsked() - before, 10);
}

TEST_F(LiveWatchReal, MinimisedItWatchesNothingAndReadsWhenShownAgain) {
    Watched w;
    w.show();
    w.watch.setWindowShown(false);
    EXPECT_FALSE(w.watch.watching());
    const int asked = w.watch.refreshesAsked();

    ASSERT_TRUE(m_gnome.hold("org.gnome.Totem", "Playing while minimised", "idle"));
    ASSERT_GT(m_logind.hold("sleep", "Photo backup", "Copying while minimised", "block"), 0);
    pumpFor(2500ms);
    EXPECT_EQ(w.watch.refreshesAsked(), asked);
    EXPECT_FALSE(shows(w.model, "Copying while minimised"));

    w.watch.setWindowShown(true);
    EXPECT_TRUE(pumpUntil([&] { return shows(w.model, "Copying while minimised") && shows(w.model, "Playing while minimised"); }, 2s));
    // And it follows changes again.
    ASSERT_TRUE(m_gnome.hold("org.gnome.Totem2", "Playing after coming back", "idle"));
    EXPECT_TRUE(pumpUntil([&] { return shows(w.model, "Playing after coming back"); }, 2s));
}

TEST_F(LiveWatchReal, ASessionManagerThatLeavesAndComesBackIsFollowed) {
    Watched w;
    w.show();
    ASSERT_TRUE(m_gnome.hold("org.gnome.Totem", "Playing before a restart", "idle"));
    ASSERT_TRUE(pumpUntil([&] { return shows(w.model, "Playing before a restart"); }, 2s));
    // gnome-session goes away with its list; a new one starts empty.
    m_gnome.restart();
    ASSERT_FALSE(m_gnome.unavailable()) << *m_gnome.unavailable();
    EXPECT_TRUE(pumpUntil([&] { return !shows(w.model, "Playing before a restart"); }, 3s));
    ASSERT_TRUE(m_gnome.hold("org.gnome.Totem", "Playing after a restart", "idle"));
    EXPECT_TRUE(pumpUntil([&] { return shows(w.model, "Playing after a restart"); }, 3s));
}

// gnome-session hangs for a while (so its list times out) during a reading: the window
// says so, and once it answers again shows its list again soon, though nothing changed.
TEST_F(LiveWatchReal, ASourceThatAnswersAgainIsShownAgainSoon) {
    Watched w;
    w.show();
    ASSERT_TRUE(m_gnome.hold("org.gnome.Totem", "Playing Big Buck Bunny", "idle"));
    ASSERT_TRUE(pumpUntil([&] { return shows(w.model, "Playing Big Buck Bunny"); }, 2s));
    m_gnome.freeze();
    ASSERT_GT(m_logind.hold("sleep", "Photo backup", "Copying 40 GB to the NAS", "block"), 0) << m_logind.lastFailure();
    ASSERT_TRUE(pumpUntil([&] { return shows(w.model, "Copying 40 GB to the NAS") && misses(w.model, "GNOME session"); }, 6s));

    m_gnome.thaw();
    EXPECT_TRUE(pumpUntil([&] { return shows(w.model, "Playing Big Buck Bunny") && !misses(w.model, "GNOME session"); }, 5s));
}

// A watch slow to follow the sources, as over a bus that is slow to answer.
class SlowToFollow final : public ChangeWatch {
public:
    SlowToFollow() : m_watch(linuxbus::makeLinuxChangeWatch()) {}
    void subscribe() override {
        if (!std::exchange(m_following, true)) std::this_thread::sleep_for(1500ms);
        m_watch->subscribe();
    }
    Outcome waitForChange(std::chrono::milliseconds limit) override {
        subscribe();
        return m_watch->waitForChange(limit);
    }
    void interrupt() noexcept override { m_watch->interrupt(); }
    std::vector<std::string> unwatched() const override { return m_watch->unwatched(); }

private:
    std::unique_ptr<ChangeWatch> m_watch;
    bool m_following = false;
};

// The window's reading when it is shown comes once the watch follows the sources: a lock
// taken right after that reading is shown, however long the watch took to follow.
TEST_F(LiveWatchReal, ALockTakenRightAfterTheFirstWatchedReadingIsShown) {
    Watched w([] { return std::make_unique<SlowToFollow>(); });
    w.show();
    ASSERT_GT(m_logind.hold("sleep", "Photo backup", "Copying 40 GB to the NAS", "block"), 0) << m_logind.lastFailure();
    EXPECT_TRUE(pumpUntil([&] { return shows(w.model, "Copying 40 GB to the NAS"); }, 4s));
}

// KDE's InhibitionsChanged: PowerDevil copies nothing into logind, so only its own signal
// can bring the change.
TEST(LiveWatchRealKde, FollowsAPowerDevilInhibition) {
    LinuxBusFixture buses{{.logind = false, .gnome = false, .kde = LinuxBusFixture::Kde::none}};
    testsupport::RealLogind logind;
    if (logind.unavailable()) GTEST_SKIP() << *logind.unavailable();
    testsupport::RealPowerDevil kde;
    if (kde.unavailable()) GTEST_SKIP() << *kde.unavailable();
    Watched w;
    w.show();
    ASSERT_TRUE(kde.hold("Photo backup", "Copying 40 GB to the NAS"));
    EXPECT_TRUE(pumpUntil([&] { return shows(w.model, "Copying 40 GB to the NAS"); }, 2s));
}

}  // namespace
}  // namespace lullwick
