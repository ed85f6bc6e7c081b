// The menu's settings panel on the real menu scene: what the volumes, the switches, the scheme and
// the quality do, and what is kept across a save, a close and the next menu start.
#include <gtest/gtest.h>

#include "MenuGame.h"
#include "platform/ui/Controls.h"
#include "platform/vehicle/VehicleService.h"
#include "services/GameSettings.h"

namespace cl::test {
namespace {

const std::string kPages = "/Canvas/SettingsPanel/Card/Pages";
const std::string kEffects = kPages + "/Sound/Effects";
const std::string kMusic = kPages + "/Sound/Music";

// Wraps a running game for the tests below and does not own it, so the game has to outlive it.
// Services and nodes are looked up anew on each call, which keeps the helpers usable after
// reloadMenu has replaced the scene.
struct Settings {
    MenuGame& g;
    AudioSystem& audio() { return g.engine.service<AudioSystem>(); }
    Slider& slider(const std::string& row) { return *g.find(row + "/Slider").getComponent<Slider>(); }
    float heard(AudioGroup group) { return audio().heardGroupVolume(group); }
    // The switch's faces: true when ON is up and OFF is not.
    bool showsOn(const std::string& row) {
        // The face in view is the one to press: pressing On turns the sound off, and pressing Off
        // turns it on again.
        bool on = g.find(row + "/Switch/On").shownSelf(), off = g.find(row + "/Switch/Off").shownSelf();
        EXPECT_NE(on, off) << row << ": exactly one face";
        return on;
    }
    // A failed assertion in this helper or the next one ends just the helper; the test that called
    // it goes on.
    void open() { ASSERT_EQ(g.press("/Canvas/MainMenuPanel/Settings"), PressOutcome::Pressed); }
    void press(const std::string& path) { ASSERT_EQ(g.press(path), PressOutcome::Pressed) << path; }
    // Stands for the next menu start: the scene is built again from the store, and two steps let
    // it come up.
    void reloadMenu() {
        g.engine.scenes().load("Main_MenuScene");
        g.driver.step(2);
    }
    AudioSource* music() { return g.find("/MainMenu/Music").getComponent<AudioSource>(); }
};

TEST(MenuSettings, SoundTurnedOffStaysOffKeepsItsVolumeThroughASaveAndComesBackAtIt) {
    MenuGame g;
    Settings s{g};
    s.open();
    s.slider(kEffects).setValue(0.4f);  // as a drag does
    EXPECT_FLOAT_EQ(s.heard(AudioGroup::Effects), 0.4f);
    // Presses the face now in view, which switches the effects off.
    s.press(kEffects + "/Switch/On");
    EXPECT_FALSE(s.showsOn(kEffects));
    // The stored flag runs the other way round: 1 means off and 0 means on.
    EXPECT_EQ(g.store().ReadInt("VolumeTurned"), 1);
    EXPECT_FLOAT_EQ(s.heard(AudioGroup::Effects), 0.0f);
    s.press("/Canvas/SettingsPanel/Card/Save");
    EXPECT_FLOAT_EQ(s.audio().played().back().heard(), 0.0f) << "the save's click is not heard";
    EXPECT_FLOAT_EQ(g.store().ReadFloat("SoundVolume"), 0.4f) << "off never stores a 0";

    // The next menu start keeps it off, and the panel says so.
    s.reloadMenu();
    // Silence and volume are kept apart: nothing is heard after the restart, yet the slider still
    // stands at 0.4, so switching on has a value to return to.
    EXPECT_FLOAT_EQ(s.heard(AudioGroup::Effects), 0.0f);
    EXPECT_FALSE(s.showsOn(kEffects));
    EXPECT_FLOAT_EQ(s.slider(kEffects).value, 0.4f);
    s.open();
    s.press(kEffects + "/Switch/Off");
    EXPECT_TRUE(s.showsOn(kEffects));
    EXPECT_EQ(g.store().ReadInt("VolumeTurned"), 0);
    EXPECT_FLOAT_EQ(s.heard(AudioGroup::Effects), 0.4f);
    EXPECT_FLOAT_EQ(s.slider(kEffects).value, 0.4f);
}

TEST(MenuSettings, MusicOffPausesTheMenuMusicAndOnPlaysItAgainAtItsVolume) {
    struct Case {
        const char* name;
        int musicTurned;
    } cases[] = {{"music on at the start", 0}, {"music off at the start: no clip on the player yet", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuGame g({.ints = {{"MusicTurned", c.musicTurned}}});
        Settings s{g};
        s.open();
        s.slider(kMusic).setValue(0.3f);
        // Each row presses the face that is up at its start: On when music is playing, Off when it
        // was stored as off.
        s.press(c.musicTurned == 0 ? kMusic + "/Switch/On" : kMusic + "/Switch/Off");  // flips it
        // Just the first row passes through the paused state and needs a second press; after this
        // block both rows have their music on.
        if (c.musicTurned == 0) {
            EXPECT_TRUE(s.music()->isPaused());
            EXPECT_FLOAT_EQ(s.heard(AudioGroup::Music), 0.0f);
            s.press(kMusic + "/Switch/Off");
        }
        EXPECT_TRUE(s.music()->isPlaying());
        // In the second row the player had no clip yet, so switching on has to give it one and not
        // merely resume.
        EXPECT_EQ(s.music()->clip.name, "music-menu");
        EXPECT_TRUE(s.showsOn(kMusic));
        // Turned on before any save: the volume it was set to, not a stored one.
        EXPECT_FLOAT_EQ(s.heard(AudioGroup::Music), 0.3f);
        EXPECT_FLOAT_EQ(s.slider(kMusic).value, 0.3f);
    }
}

TEST(MenuSettings, ClosingWithoutSavingPutsTheVolumesBackAndSaveKeepsThem) {
    MenuGame g;
    // Written to the store first and then read by a menu start, so 0.6 is the saved volume that
    // closing must return to.
    g.store().WriteFloat("SoundVolume", 0.6f);
    Settings s{g};
    s.reloadMenu();
    EXPECT_FLOAT_EQ(s.slider(kEffects).value, 0.6f);
    EXPECT_FLOAT_EQ(s.heard(AudioGroup::Effects), 0.6f);
    s.open();
    s.slider(kEffects).setValue(0.1f);
    s.press("/Canvas/SettingsPanel/Card/Close");
    // The drag to 0.1 was heard at once, so Close has to put back both the volume and the slider.
    EXPECT_FLOAT_EQ(s.heard(AudioGroup::Effects), 0.6f);
    EXPECT_FLOAT_EQ(s.slider(kEffects).value, 0.6f);
    s.open();
    s.slider(kEffects).setValue(0.1f);
    s.press("/Canvas/SettingsPanel/Card/Save");
    EXPECT_FLOAT_EQ(g.store().ReadFloat("SoundVolume"), 0.1f);
    EXPECT_FLOAT_EQ(s.heard(AudioGroup::Effects), 0.1f);
    // The save closes the panel behind a second of cover, then the interstitial; banner 0 is back.
    EXPECT_FALSE(g.shown("/Canvas/SettingsPanel"));
    EXPECT_TRUE(g.shown(menu::fake));
    EXPECT_TRUE(g.house().bannerShown(0));
    EXPECT_FALSE(g.house().bannerShown(1));
    // Counted after Save: the interstitial belongs to the end of the one-second cover, not to the
    // press.
    long interstitials = g.ads().interstitialRequests;
    g.driver.runFor(1.1);
    EXPECT_FALSE(g.shown(menu::fake));
    EXPECT_EQ(g.ads().interstitialRequests, interstitials + 1);
}

TEST(MenuSettings, TheChosenSchemeIsKeptByTheSplashTheMenuAndTheSave) {
    // Starts at the splash with the touch buttons stored, so that a default written on the way to
    // the menu would be noticed.
    MenuGame g({.ints = {{"ControlIndex", 0}}, .scene = "SplashScene"});
    // The rest of the test needs the menu scene, so it stops here if the splash has not moved on
    // within five seconds.
    ASSERT_TRUE(g.driver.runUntil([&] { return g.engine.scenes().activeScene() == "Main_MenuScene"; }, 5.0));
    g.driver.step(1);
    Settings s{g};
    VehicleService& v = g.engine.service<VehicleService>();
    const std::string choices = kPages + "/Controls/Choices";
    EXPECT_EQ(g.store().ReadInt("ControlIndex"), 0);
    EXPECT_EQ(v.controlScheme(), ControlScheme::TouchButtons);
    EXPECT_TRUE(g.find(choices + "/TouchControl").shownSelf());
    EXPECT_FALSE(g.find(choices + "/SteeringControl").shownSelf());

    s.open();
    s.press("/Canvas/SettingsPanel/Card/Tabs/ControlsTab");
    s.press(choices + "/Wheel");
    EXPECT_EQ(v.controlScheme(), ControlScheme::SteeringWheel);
    // The scheme is stored by the choice itself, before Save; 0 is the touch buttons and 1 the
    // steering wheel.
    EXPECT_EQ(g.store().ReadInt("ControlIndex"), 1);
    s.press(choices + "/Buttons");
    s.press("/Canvas/SettingsPanel/Card/Save");
    EXPECT_EQ(g.store().ReadInt("ControlIndex"), 0);
    s.reloadMenu();
    EXPECT_EQ(v.controlScheme(), ControlScheme::TouchButtons);

    // A scheme that does not exist changes nothing.
    MainMenuScript_* mm = g.find("/MainMenu").getComponent<MainMenuScript_>();
    mm->GameControls(5);
    EXPECT_EQ(g.store().ReadInt("ControlIndex"), 0);
    EXPECT_EQ(v.controlScheme(), ControlScheme::TouchButtons);
    EXPECT_TRUE(log::contains("control scheme 5 does not exist"));
}

TEST(MenuSettings, TheMemorysQualityHoldsOnlyUntilThePlayerChoosesOne) {
    struct Case {
        // The rows sit on both sides of two limits. 4194304 kB is exactly 4096 MB and gives 0, one
        // MB more gives 2; 6291456 kB is 6144 MB and still gives 2, one MB more gives 3. A file
        // without a MemTotal line gives 0.
        const char* meminfo;
        int quality;
    } cases[] = {{"MemTotal:  4194304 kB\n", 0}, {"MemTotal:  4195328 kB\n", 2}, {"MemTotal:  6291456 kB\n", 2},
                 {"MemTotal:  6292480 kB\n", 3}, {"MemFree: 12 kB\n", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.meminfo);
        MenuGame g;
        writeFile(g.dir / "meminfo", c.meminfo);
        // Has to come before the reload, since the menu's start is what sets the quality from this
        // device's memory.
        installDevice(g.engine, DeviceSettings{.meminfo = g.dir / "meminfo"});
        Settings s{g};
        s.reloadMenu();
        Device& d = g.engine.service<Device>();
        EXPECT_EQ(d.qualityLevel(), c.quality);

        s.open();
        s.press("/Canvas/SettingsPanel/Card/Tabs/GraphicsTab");
        s.press(kPages + "/Graphics/Choices/Medium");
        // No row gets a 1 from its memory, so this value can only come from the player's choice.
        EXPECT_EQ(d.qualityLevel(), 1);
        // The marker is checked one step after the press, when the panel has had a chance to
        // follow the new level.
        g.driver.step(1);
        EXPECT_TRUE(g.find(kPages + "/Graphics/Choices/MediumMarker").shownSelf());
        // Level 3 can come from the memory but is not open to the player, so the call must leave
        // the 1 in place.
        g.find("/MainMenu").getComponent<MainMenuScript_>()->SelectGraphics_(3);  // not a choice
        EXPECT_EQ(d.qualityLevel(), 1);
        s.reloadMenu();
        EXPECT_EQ(d.qualityLevel(), 1) << "the choice outlives the menu";
        EXPECT_EQ(g.store().ReadInt("GraphicsQuality"), 1);

        // A stored value outside the choices counts as no choice: the quality goes back to what
        // the memory gives, and the value is reported.
        g.store().WriteInt("GraphicsQuality", 7);  // no quality one can choose
        s.reloadMenu();
        EXPECT_EQ(d.qualityLevel(), c.quality);
        EXPECT_TRUE(log::contains("\"GraphicsQuality\" holds 7"));
    }
}

}  // namespace
}  // namespace cl::test
