// The settings card's Access page: the UI scale and assisted driving, kept in the saved state and
// in force from the next start on.
#include <gtest/gtest.h>

#include "MenuGame.h"
#include "platform/ui/Controls.h"
#include "services/GameSettings.h"

namespace cl::test {
namespace {

const std::string kAccess = "/Canvas/SettingsPanel/Card/Pages/Access";

float scaleOn(Engine& e) { return e.service<UiSystem>().uiScale(); }

TEST(AccessSettings, TheUiScaleIsKeptWithinBoundsSavedAndInForceAtTheNextStart) {
    MenuGame g;
    ASSERT_EQ(g.press("/Canvas/MainMenuPanel/Settings"), PressOutcome::Pressed);
    ASSERT_EQ(g.press("/Canvas/SettingsPanel/Card/Tabs/AccessTab"), PressOutcome::Pressed);
    auto* slider = g.find(kAccess + "/Size/Slider").getComponent<Slider>();
    auto* value = g.find(kAccess + "/Size/Value").getComponent<Label>();
    EXPECT_FLOAT_EQ(slider->value, 1.0f);

    // Dragged: at once on every screen, shown and stored; the slider's ends are the bounds.
    struct Case {
        float dragged, inForce;
        const char* shown;
    };
    for (Case c : {Case{1.2f, 1.2f, "120 %"}, Case{2.0f, 1.5f, "150 %"}, Case{0.5f, 0.75f, "75 %"}}) {
        SCOPED_TRACE(c.dragged);
        slider->setValue(c.dragged);
        EXPECT_FLOAT_EQ(scaleOn(g.engine), c.inForce);
        EXPECT_EQ(value->text, c.shown);
        EXPECT_FLOAT_EQ(g.store().ReadFloat(settings::kUiScale), c.inForce);
    }
    // Code asking for more than the bounds gets the bound too.
    EXPECT_FLOAT_EQ(settings::chooseUiScale(g.engine, 7.0f), 1.5f);
    EXPECT_FLOAT_EQ(g.store().ReadFloat(settings::kUiScale), 1.5f);
    slider->setValue(1.3f);

    // The next start applies what was saved before anything is drawn.
    g.store().Flush();
    {
        Engine next;
        installGame(next, GameSetupOptions{.dataDir = g.dir.path(), .contentDir = COACHLINE_SOURCE_CONTENT_DIR});
        EXPECT_FLOAT_EQ(scaleOn(next), 1.3f);
        next.shutdown();
    }
    // A damaged value is brought within bounds, with a line in the log.
    g.store().WriteFloat(settings::kUiScale, 9.0f);
    g.store().Flush();
    {
        Engine next;
        installGame(next, GameSetupOptions{.dataDir = g.dir.path(), .contentDir = COACHLINE_SOURCE_CONTENT_DIR});
        EXPECT_FLOAT_EQ(scaleOn(next), 1.5f);
        EXPECT_TRUE(log::contains("\"UiScale\" holds 9"));
        next.shutdown();
    }
}

TEST(AccessSettings, TheAssistSwitchIsSavedAndShowsWhatIsStored) {
    MenuGame g;
    EXPECT_FALSE(settings::assistedDriving(g.engine)) << "off on a fresh install";
    ASSERT_EQ(g.press("/Canvas/MainMenuPanel/Settings"), PressOutcome::Pressed);
    ASSERT_EQ(g.press("/Canvas/SettingsPanel/Card/Tabs/AccessTab"), PressOutcome::Pressed);
    EXPECT_TRUE(g.shown(kAccess + "/Assist/Switch/Off"));
    ASSERT_EQ(g.press(kAccess + "/Assist/Switch/Off"), PressOutcome::Pressed);
    EXPECT_EQ(g.store().ReadInt(settings::kAssisted), 1);
    EXPECT_TRUE(g.shown(kAccess + "/Assist/Switch/On"));
    // Changed elsewhere (the level's card): the page shows the stored value when it opens again.
    settings::chooseAssistedDriving(g.engine, false);
    ASSERT_EQ(g.press("/Canvas/SettingsPanel/Card/Tabs/SoundTab"), PressOutcome::Pressed);
    ASSERT_EQ(g.press("/Canvas/SettingsPanel/Card/Tabs/AccessTab"), PressOutcome::Pressed);
    EXPECT_TRUE(g.shown(kAccess + "/Assist/Switch/Off"));
}

}  // namespace
}  // namespace cl::test
