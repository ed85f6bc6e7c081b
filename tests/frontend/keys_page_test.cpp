// The keys page of the menu's settings on the real menu scene: a key and a pad button rebound by
// the next press, a clash refused, the defaults put back, and the choice kept for the next start.
#include <gtest/gtest.h>

#include "MenuGame.h"
#include "frontend/KeysPage.h"
#include "platform/controls/Bindings.h"

namespace cl::test {
namespace {

const std::string kPage = "/Canvas/SettingsPanel/Card/Pages/Keys";
const std::string kHorn = kPage + "/Column1/Row6";  // Horn, the seventh action
const std::string kReset = kPage + "/Column1/Row10";

struct Keys {
    MenuGame& g;
    void open() {
        ASSERT_EQ(g.press("/Canvas/MainMenuPanel/Settings"), PressOutcome::Pressed);
        ASSERT_EQ(g.press("/Canvas/SettingsPanel/Card/Tabs/KeysTab"), PressOutcome::Pressed);
        g.driver.step(1);
        ASSERT_TRUE(g.shown(kPage));
    }
    void pad(PadButton b) {
        g.engine.input().setPadButton(b, true);
        g.driver.step(1);
        g.engine.input().setPadButton(b, false);
        g.driver.step(1);
    }
    std::string status() { return g.text(kPage + "/Status"); }
};

TEST(KeysPage, RebindsByTheNextPressRefusesAClashResetsAndIsKeptForTheNextStart) {
    MenuGame g;
    Keys k{g};
    k.open();
    EXPECT_EQ(g.text(kHorn + "/Key/Label"), "H");
    EXPECT_EQ(g.text(kHorn + "/Pad/Label"), "X");
    EXPECT_EQ(g.text(kPage + "/Column0/Row0/Key/Label"), "W / Up");
    EXPECT_EQ(g.text(kReset + "/Pad/Label"), "-");

    ASSERT_EQ(g.press(kHorn + "/Key"), PressOutcome::Pressed);
    EXPECT_EQ(g.text(kHorn + "/Key/Label"), "...");
    g.key(Key::C);  // the camera's
    EXPECT_EQ(k.status(), "C is taken by Camera view: try another");
    EXPECT_EQ(g.text(kHorn + "/Key/Label"), "...") << "still waiting";
    g.key(Key::J);
    EXPECT_EQ(g.text(kHorn + "/Key/Label"), "J");
    EXPECT_EQ(g.text(kPage + "/Column1/Row7/Key/Label"), "C") << "the camera kept its key";
    g.key(Key::K);
    EXPECT_EQ(g.text(kHorn + "/Key/Label"), "J") << "only the next press rebinds";

    // The pad: a taken button is refused, a free one is taken.
    ASSERT_EQ(g.press(kHorn + "/Pad"), PressOutcome::Pressed);
    k.pad(PadButton::Start);
    EXPECT_EQ(k.status(), "Start is taken by Pause: try another");
    k.pad(PadButton::LeftStick);
    EXPECT_EQ(g.text(kHorn + "/Pad/Label"), "LeftStick");
    ASSERT_EQ(g.press(kPage + "/Column0/Row0/Pad"), PressOutcome::Pressed);
    EXPECT_EQ(k.status(), "Throttle stays on RT");

    // The next start reads what was chosen.
    {
        Engine next;
        installGame(next, GameSetupOptions{.dataDir = g.dir.path(), .contentDir = COACHLINE_SOURCE_CONTENT_DIR});
        EXPECT_EQ(bindings(next).key(Action::Horn), Key::J);
        EXPECT_EQ(bindings(next).pad(Action::Horn), PadButton::LeftStick);
    }

    ASSERT_EQ(g.press(kPage + "/Reset"), PressOutcome::Pressed);
    EXPECT_EQ(g.text(kHorn + "/Key/Label"), "H");
    EXPECT_EQ(g.text(kHorn + "/Pad/Label"), "X");
    Engine after;
    installGame(after, GameSetupOptions{.dataDir = g.dir.path(), .contentDir = COACHLINE_SOURCE_CONTENT_DIR});
    EXPECT_TRUE(bindings(after).isDefault());

    // B gives up a wait (and, as the menu's back key, asks whether to leave the game).
    ASSERT_EQ(g.press(kHorn + "/Pad"), PressOutcome::Pressed);
    k.pad(PadButton::B);
    EXPECT_EQ(k.status(), "Kept as it was");
    EXPECT_EQ(g.text(kHorn + "/Pad/Label"), "X");
    EXPECT_TRUE(g.shown(menu::exitDialog));
}

}  // namespace
}  // namespace cl::test
