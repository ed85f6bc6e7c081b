// Keys the player rebound work the level's buttons and pedals in place of the old ones, and the
// driving help names them.
#include <gtest/gtest.h>

#include "platform/audio/Audio.h"
#include "frontend/KeyHelpText.h"
#include "platform/controls/Bindings.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/VehicleController.h"
#include "support/ContentLevel.h"

namespace cl::test {
namespace {

TEST(ReboundKeys, TheNewKeysWorkTheHornTheEngineAndTheThrottleAndTheOldOnesNoLonger) {
    ContentLevel level(ModeSelected::OffroadWorld, 0);
    ASSERT_TRUE(level.started);
    Bindings& b = bindings(level.engine);
    ASSERT_TRUE(b.bindKey(Action::Horn, Key::J).ok);
    ASSERT_TRUE(b.bindKey(Action::Engine, Key::G).ok);
    ASSERT_TRUE(b.bindKey(Action::Throttle, Key::I).ok);
    Input& in = level.engine.input();
    // The steps after each change put a press and its release in different frames, so the game
    // sees the key down before it goes up.
    auto hold = [&](Key k, bool down) {
        in.setKey(k, down);
        level.driver.step(2);
    };
    auto* vc = level.bus().getComponent<VehicleController>();
    ASSERT_NE(vc, nullptr);
    // The old key is tried while the engine is still off. After G has started it, a running engine
    // would say nothing about E.
    hold(Key::E, true);
    hold(Key::E, false);
    EXPECT_FALSE(vc->isEngineRunning()) << "E is no longer the engine's";
    hold(Key::G, true);
    hold(Key::G, false);
    EXPECT_TRUE(vc->isEngineRunning());

    AudioSource* horn = level.gp().HornSound.get();
    ASSERT_NE(horn, nullptr);
    hold(Key::H, true);
    EXPECT_FALSE(horn->isPlaying());
    hold(Key::H, false);
    hold(Key::J, true);
    EXPECT_TRUE(horn->isPlaying()) << "J sounds it while held";
    hold(Key::J, false);
    EXPECT_FALSE(horn->isPlaying());

    // The engine is running by now, so a bus that stands still means W is dead, not that there was
    // no power to drive with.
    hold(Key::W, true);
    level.driver.runFor(2.0);
    EXPECT_LT(vc->speedKmh(), 1.0f) << "W drives no more";
    hold(Key::W, false);
    // This also proves the bus can move from where it stands, which the check on W relies on.
    hold(Key::Up, true);  // the arrows stay as they are
    level.driver.runFor(2.0);
    EXPECT_GT(vc->speedKmh(), 3.0f);
    hold(Key::Up, false);
    hold(Key::I, true);
    // Up is already released, so a higher speed a second later can only come from I.
    float before = vc->speedKmh();
    level.driver.runFor(1.0);
    EXPECT_GT(vc->speedKmh(), before);
}

TEST(ReboundKeys, TheDrivingHelpNamesTheKeysBoundNow) {
    ContentLevel level(ModeSelected::OffroadWorld, 0);
    ASSERT_TRUE(level.started);
    level.gp().DemoPanel.setShown(true);
    level.driver.step(1);
    auto* help = level.gp().DemoPanel.find("Label").getComponent<Label>();
    ASSERT_NE(help, nullptr);
    EXPECT_NE(help->text.find("GO or W: drive."), std::string::npos) << help->text;
    EXPECT_NE(help->text.find("H: horn."), std::string::npos) << help->text;
    Bindings& b = bindings(level.engine);
    ASSERT_TRUE(b.bindKey(Action::Horn, Key::J).ok);
    ASSERT_TRUE(b.bindKey(Action::Throttle, Key::I).ok);
    // The panel stays open across the rebinding and the same label is read again, so its text has
    // to follow the bindings without being reopened.
    level.driver.step(1);
    EXPECT_NE(help->text.find("GO or I: drive."), std::string::npos) << help->text;
    EXPECT_NE(help->text.find("J: horn."), std::string::npos) << help->text;
    EXPECT_EQ(help->text.find("H: horn."), std::string::npos) << help->text;

    // Names it does not know, and a brace left open, stay as written.
    std::string unknown;
    // Horn gives J from the binding made above. Hover is reported without its braces, while the
    // unclosed Camera is copied through and not reported.
    EXPECT_EQ(fillKeyNames("{Horn} {Hover} {Camera", b, &unknown), "J {Hover} {Camera");
    EXPECT_EQ(unknown, "Hover");
}

}  // namespace
}  // namespace cl::test
