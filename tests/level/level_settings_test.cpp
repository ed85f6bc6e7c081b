// The settings inside a level of the game's own content: the level's panel, the pause panel's
// quick settings, and the scheme kept from one level to the next.
#include <gtest/gtest.h>

#include "platform/ads/Ads.h"
#include "platform/audio/Audio.h"
#include "platform/ui/Controls.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/VehicleService.h"
#include "support/ContentLevel.h"

namespace cl::test {
namespace {

// Drives the settings by button presses and slider changes in the game's own scene, then checks
// that the widgets, the live audio and vehicle services and the save store agree. Level wraps
// off-road level 0 and reaches widgets by path; its reload() loads the scene again in the same
// engine, which shows what carries over. ControlIndex is 0 for the touch buttons and 1 for the
// wheel. MusicTurned and VolumeTurned hold 1 when their group is off.
const std::string kPages = "/Canvas/SettingsPanel/Card/Pages";
const std::string kQuick = "/Canvas/pauseDialog/QuickSettings";

struct Level {
    ContentLevel game{ModeSelected::OffroadWorld, 0};
    AudioSystem& audio() { return game.engine.service<AudioSystem>(); }
    VehicleService& vehicles() { return game.engine.service<VehicleService>(); }
    Slider& slider(const std::string& path) { return *game.find(path).getComponent<Slider>(); }
    bool shown(const std::string& path) { return game.find(path).shownSelf(); }
    // An ASSERT leaves just the function it stands in, so after a failed press the test goes on;
    // the path tells which press it was.
    void press(const std::string& path) { ASSERT_TRUE(game.engine.service<UiSystem>().press(path)) << path; }
    // The level again, as the pause panel's restart or the next level loads it.
    void reload() {
        ASSERT_TRUE(game.engine.scenes().load("Game_PlayScene"));
        game.driver.step(3);
    }
    void pause() {
        // The start comes first because it shows AllControlls, the parent of the Pause button.
        press("/Canvas/StartEngineBtn");
        game.driver.step(1);
        press("/Canvas/AllControlls/Pause");
        game.driver.runFor(2.1);  // the advertisement panel is gone
    }
};

TEST(LevelSettings, TwoLevelsInARowStartWithTheChosenSchemeAndThePanelShowsWhatIsInForce) {
    Level l;
    l.game.store().WriteInt("ControlIndex", 0);
    l.audio().setGroupVolume(AudioGroup::Effects, 0.35f);
    l.audio().setGroupOn(AudioGroup::Music, false);
    // The second pass catches a load that itself overwrites the stored choice: the first would
    // still look right, and the next would start with another scheme.
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        l.reload();
        EXPECT_EQ(l.vehicles().controlScheme(), ControlScheme::TouchButtons);
        EXPECT_EQ(l.game.store().ReadInt("ControlIndex"), 0);
        EXPECT_TRUE(l.shown(kPages + "/Controls/Choices/TouchControl"));
        EXPECT_FALSE(l.shown(kPages + "/Controls/Choices/SteeringControl"));
        EXPECT_FLOAT_EQ(l.slider(kPages + "/Sound/Effects/Slider").value, 0.35f);
        EXPECT_TRUE(l.shown(kPages + "/Sound/Effects/Switch/On"));
        EXPECT_TRUE(l.shown(kPages + "/Sound/Music/Switch/Off"));
        EXPECT_FALSE(l.shown(kPages + "/Sound/Music/Switch/On"));
    }
    // The on-screen switch goes to the wheel and keeps it, and the panel's marker follows.
    l.press("/Canvas/StartEngineBtn");
    l.press("/Canvas/AllControlls/Controls");
    EXPECT_EQ(l.vehicles().controlScheme(), ControlScheme::SteeringWheel);
    EXPECT_EQ(l.game.store().ReadInt("ControlIndex"), 1);
    EXPECT_TRUE(l.shown(kPages + "/Controls/Choices/SteeringControl"));
    l.reload();
    EXPECT_EQ(l.vehicles().controlScheme(), ControlScheme::SteeringWheel);
}

TEST(LevelSettings, TheLevelsSaveKeepsTheVolumesAndTheSchemeAndBringsBackBannerZero) {
    Level l;
    l.pause();
    l.press("/Canvas/pauseDialog/Settings");
    l.press("/Canvas/SettingsPanel/Card/Tabs/ControlsTab");
    l.press(kPages + "/Controls/Choices/Wheel");
    l.press("/Canvas/SettingsPanel/Card/Tabs/SoundTab");
    l.slider(kPages + "/Sound/Music/Slider").setValue(0.45f);
    // Switching off must not cost the level: 0.45 is still saved as MusicVolume, and the off state
    // goes separately into MusicTurned as 1.
    l.press(kPages + "/Sound/Music/Switch/On");  // off
    // Counted after the earlier presses, so the one extra click is the save button's.
    int clicks = l.audio().playCount("click");
    l.press("/Canvas/SettingsPanel/Card/Save");
    EXPECT_EQ(l.audio().playCount("click"), clicks + 1);
    EXPECT_FALSE(l.shown("/Canvas/SettingsPanel"));
    EXPECT_FLOAT_EQ(l.game.store().ReadFloat("MusicVolume"), 0.45f);
    EXPECT_EQ(l.game.store().ReadInt("MusicTurned"), 1);
    EXPECT_EQ(l.game.store().ReadInt("ControlIndex"), 1);
    EXPECT_TRUE(l.game.engine.service<AdSystem>().house()->bannerShown(0));
}

TEST(PauseSettings, EverySliderChangeClicksAndSavesBothVolumesAndLeavesTheScheme) {
    Level l;
    l.game.store().WriteInt("ControlIndex", 0);
    l.pause();
    // Taken after pause(), whose own click would otherwise spoil the sum: two effects changes and
    // one music change make three.
    int clicks = l.audio().playCount("click");
    for (float v : {0.3f, 0.5f}) l.slider(kQuick + "/Effects/Slider").setValue(v);
    l.slider(kQuick + "/Music/Slider").setValue(0.2f);
    EXPECT_EQ(l.audio().playCount("click"), clicks + 3);
    EXPECT_FLOAT_EQ(l.game.store().ReadFloat("SoundVolume"), 0.5f);
    EXPECT_FLOAT_EQ(l.game.store().ReadFloat("MusicVolume"), 0.2f);
    EXPECT_FLOAT_EQ(l.audio().heardGroupVolume(AudioGroup::Effects), 0.5f);
    // Saving the volumes must not write the scheme as well, so the stored 0 is still there.
    EXPECT_EQ(l.game.store().ReadInt("ControlIndex"), 0);
    EXPECT_EQ(l.vehicles().controlScheme(), ControlScheme::TouchButtons);

    // The scheme button applies and stores its choice at once, with no save press; the marker is
    // read a frame later.
    l.press(kQuick + "/Scheme/Wheel");
    EXPECT_EQ(l.vehicles().controlScheme(), ControlScheme::SteeringWheel);
    EXPECT_EQ(l.game.store().ReadInt("ControlIndex"), 1);
    l.game.driver.step(1);
    EXPECT_TRUE(l.shown(kQuick + "/Scheme/SteeringControl"));
}

TEST(PauseSettings, TheSlidersShowTheStoredVolumesAndOpeningThemTurnsNothingOn) {
    Level l;
    SaveStore& s = l.game.store();
    s.WriteFloat("SoundVolume", 0.3f);
    s.WriteFloat("MusicVolume", 0.6f);
    s.WriteInt("VolumeTurned", 1);
    // Sets the live switch to match the stored VolumeTurned of 1, so the reload starts from one
    // consistent state.
    l.audio().setGroupOn(AudioGroup::Effects, false);  // as the menu left it
    l.reload();
    // Taken before pause(), to catch sliders that treat being filled with stored values as a
    // change by the player: each would add a click.
    int clicks = l.audio().playCount("click");
    l.pause();
    EXPECT_FLOAT_EQ(l.slider(kQuick + "/Effects/Slider").value, 0.3f);
    EXPECT_FLOAT_EQ(l.slider(kQuick + "/Music/Slider").value, 0.6f);
    // The slider shows 0.3 while nothing is heard: the switch silences the group and leaves its
    // volume alone.
    EXPECT_FLOAT_EQ(l.audio().heardGroupVolume(AudioGroup::Effects), 0.0f);
    EXPECT_EQ(s.ReadInt("VolumeTurned"), 1);
    EXPECT_EQ(l.audio().playCount("click"), clicks + 1) << "the pause button's click only";
}

}  // namespace
}  // namespace cl::test
