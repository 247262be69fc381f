// The offer to keep a history as the screen gets it: what the switch says, a turn that
// works and one that fails, and nothing at all where there is no history to keep.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "TestApp.h"
#include "ui/HistoryController.h"

namespace lullwick::ui {
namespace {

using uitest::waitUntil;

class ScriptedSwitch final : public HistorySwitch {
public:
    HistorySwitchState state() const override {
        HistorySwitchState state{true, on.load(), "History", on ? "kept" : "offered", on ? "Stop" : "Keep"};
        return state;
    }
    std::optional<std::string> turn(bool wanted) override {
        ++turns;
        if (refuse) return "Couldn’t change the history service: Access denied.";
        on = wanted;
        return std::nullopt;
    }
    std::atomic<bool> on{false};
    std::atomic<bool> refuse{false};
    std::atomic<int> turns{0};
};

class HistoryControllerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { uitest::ensureApplication(); }
};

TEST_F(HistoryControllerTest, ShowsWhatTheSwitchSaysAndTurnsItEachWay) {
    auto owned = std::make_unique<ScriptedSwitch>();
    ScriptedSwitch& history = *owned;
    HistoryController controller(std::move(owned));
    EXPECT_FALSE(controller.value().shown) << "nothing before the switch has answered";
    controller.check();
    ASSERT_TRUE(waitUntil([&] { return controller.value().shown && !controller.value().busy; }));
    EXPECT_FALSE(controller.value().on);
    EXPECT_EQ(controller.value().text, "offered");
    EXPECT_EQ(controller.value().action, "Keep");

    controller.toggle();
    EXPECT_TRUE(controller.value().busy) << "the button waits while it turns";
    controller.toggle();  // a second press meanwhile does nothing
    ASSERT_TRUE(waitUntil([&] { return controller.value().on && !controller.value().busy; }));
    EXPECT_EQ(history.turns, 1);
    EXPECT_EQ(controller.value().text, "kept");

    history.refuse = true;
    controller.toggle();
    ASSERT_TRUE(waitUntil([&] { return !controller.value().busy && !controller.value().problem.isEmpty(); }));
    EXPECT_TRUE(controller.value().on) << "a turn that failed leaves it as it was";
    EXPECT_EQ(controller.value().problem, QString::fromUtf8("Couldn’t change the history service: Access denied."));

    history.refuse = false;
    controller.toggle();
    ASSERT_TRUE(waitUntil([&] { return !controller.value().on && !controller.value().busy; }));
    EXPECT_TRUE(controller.value().problem.isEmpty());
}

TEST_F(HistoryControllerTest, WithoutASwitchThereIsNothingToOffer) {
    HistoryController controller(nullptr);
    controller.check();
    controller.toggle();
    EXPECT_FALSE(controller.value().shown);
    EXPECT_FALSE(controller.value().busy);
}

}  // namespace
}  // namespace lullwick::ui
