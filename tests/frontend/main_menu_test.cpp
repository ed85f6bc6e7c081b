// The splash and the main menu on their real scenes: what a launch writes and loads, the menu's
// scene start, the back key and exit dialog, the play transition and the links.
#include <gtest/gtest.h>

#include <cmath>

#include "MenuGame.h"
#include "frontend/SceneLoading.h"
#include "platform/vehicle/VehicleService.h"

namespace cl::test {
namespace {

// Runs the splash and menu scenes on a simulated clock, seeding the store beforehand and then
// reading back texts, visible objects, ad counters and the stored values. The splash tests follow
// a launch up to the scene change; the menu tests mostly start on the menu itself and press its
// buttons. Delays are pinned from both sides, with one check shortly before the moment and one
// shortly after. Counters that may have moved during scene start are read first and compared with
// later.
TEST(Splash, WritesTheLaunchSettingsAsksForTheAppOpenAdAndLoadsTheMenuBehindItsBar) {
    MenuGame g({.ints = {{"SoundSetting", 7}}, .scene = "SplashScene"});
    EXPECT_EQ(g.store().ReadInt("ControlIndex"), 1);  // the default, on a first launch
    // The seeded 7 shows that a launch overwrites this setting, whatever was stored.
    EXPECT_EQ(g.store().ReadInt("SoundSetting"), 0);
    EXPECT_EQ(g.ads().appOpenRequests, 1);
    EXPECT_EQ(g.engine.service<Device>().sleepTimeout(), sleep_timeout::NeverSleep);
    // The menu does not wait for the ad.
    ASSERT_TRUE(g.driver.runUntil([&] { return g.engine.scenes().activeScene() == "Main_MenuScene"; }, 5.0));
    // Counted again once the menu is active: the change of scene must not ask for a second ad.
    EXPECT_EQ(g.ads().appOpenRequests, 1);
}

TEST(Splash, TheBarFillsAsTheLoadGoesAndIsFullFromNinetyPercent) {
    // The load's progress is divided by 0.9 and held between 0 and 1: 0.45 gives 0.5, and both 0.9
    // and 1.0 give a full bar. A negative progress or NaN gives an empty one.
    const std::pair<float, float> cases[] = {{0.0f, 0.0f}, {0.45f, 0.5f}, {0.9f, 1.0f}, {1.0f, 1.0f},
                                             {-0.2f, 0.0f}, {NAN, 0.0f}};
    for (auto [progress, fill] : cases) EXPECT_FLOAT_EQ(loadBarFill(progress), fill) << progress;
}

// Goes through the splash instead of starting on the menu, because the stored control choice
// checked below is written during the launch.
TEST(MainMenu, AFreshInstallStartsOnTheSceneNameAvatarZeroMusicBannerZeroAndTheWheel) {
    MenuGame g({.scene = "SplashScene"});
    ASSERT_TRUE(g.driver.runUntil([&] { return g.engine.scenes().activeScene() == "Main_MenuScene"; }, 5.0));
    g.driver.step(1);
    EXPECT_EQ(g.text(menu::coins), "$0");
    EXPECT_EQ(g.text("/Canvas/MainMenuPanel/Profile/Name"), "Driver");
    EXPECT_TRUE(g.shown("/Canvas/MainMenuPanel/Profile/Avatars/Avatar0"));
    EXPECT_FALSE(g.shown("/Canvas/MainMenuPanel/Profile/Avatars/Avatar1"));
    EXPECT_TRUE(g.house().bannerShown(0));
    EXPECT_FALSE(g.house().bannerShown(1));
    // Comparing the whole list also catches a repeated event or an extra one.
    EXPECT_EQ(g.events(), std::vector<std::string>{"main_menu"});
    EXPECT_EQ(g.store().ReadInt("ControlIndex"), 1);
    EXPECT_EQ(g.engine.service<VehicleService>().controlScheme(), ControlScheme::SteeringWheel);
    EXPECT_TRUE(g.find("/Canvas/SettingsPanel/Card/Pages/Controls/Choices/SteeringControl").shownSelf());
    EXPECT_FALSE(g.find("/Canvas/SettingsPanel/Card/Pages/Controls/Choices/TouchControl").shownSelf());
    EXPECT_EQ(g.engine.time().targetFrameRate, 60);
    auto* music = g.find("/MainMenu/Music").getComponent<AudioSource>();
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(music->clip.name, "music-menu");
}

// Index 2 is within the four avatars and is shown without a log line. 9 and -1 lie outside on
// either side, so both must show avatar 0 and log it.
TEST(MainMenu, StoredChoicesShowAndAnAvatarOutsideTheListFallsBackToTheFirst) {
    struct Case {
        const char* name;
        int avatar;
        int shownAvatar;
        bool logged;
    } cases[] = {{"third avatar", 2, 2, false}, {"past the list", 9, 0, true}, {"negative", -1, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuGame g({.ints = {{"AvataarSelected_", c.avatar}, {"TotalEarning", 450}, {"VolumeTurned", 1},
                             {"MusicTurned", 1}},
                    .texts = {{"UserInput", "Ana"}}});
        EXPECT_EQ(g.text(menu::coins), "$450");
        EXPECT_EQ(g.text("/Canvas/MainMenuPanel/Profile/Name"), "Ana");
        // Checks all four avatars, so one left visible beside the chosen one fails too.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(g.shown("/Canvas/MainMenuPanel/Profile/Avatars/Avatar" + std::to_string(i)), i == c.shownAvatar);
        EXPECT_EQ(log::contains("avatars; avatar 0 shown"), c.logged);
        // Music switched off: the music clip is not put on its source.
        auto* music = g.find("/MainMenu/Music").getComponent<AudioSource>();
        EXPECT_FALSE(music->isPlaying());
        EXPECT_TRUE(music->clip.name.empty());
    }
}

TEST(MainMenu, OfflineTheMenuSendsNothingAndCoinsPaidMeanwhileShowOnTheNextFrame) {
    MenuGame g({.online = false});
    EXPECT_TRUE(g.events().empty());
    // Written straight to the store with no call to the menu, so the label can only be right a
    // frame later if the menu reads the balance again while running.
    g.store().WriteInt("TotalEarning", 1000);
    g.driver.step(1);
    EXPECT_EQ(g.text(menu::coins), "$1000");
}

TEST(MainMenu, ThePadsBIsTheBackKeyToo) {
    MenuGame g;
    g.engine.input().setPadConnected(true);
    g.engine.input().setPadButton(PadButton::B, true);
    g.driver.step(1);
    EXPECT_TRUE(g.shown(menu::exitDialog));
}

TEST(MainMenu, TheBackKeyHoldsTheExitDialogUpAndNoClosesItBehindASecondOfCover) {
    MenuGame g;
    // The menu's start may already have hidden banners, so the key's effect is measured against
    // this count and not against zero.
    int hides = g.ads().hideAllBanners;
    g.engine.input().setKey(Key::Escape, true);
    g.driver.step(1);
    EXPECT_TRUE(g.shown(menu::exitDialog));
    // Hiding the dialog by hand while the key stays down tells a held key from a single press: the
    // next frame has to bring it back.
    g.find(menu::exitDialog).hide();
    g.driver.step(1);  // still held: shown again
    EXPECT_TRUE(g.shown(menu::exitDialog));
    // Letting go of the key must not close the dialog; that is left to its buttons.
    g.engine.input().setKey(Key::Escape, false);
    g.driver.step(2);
    EXPECT_TRUE(g.shown(menu::exitDialog));
    EXPECT_EQ(g.ads().hideAllBanners, hides);  // the key changes no banner

    EXPECT_EQ(g.press("/Canvas/ExitDialog/Card/No"), PressOutcome::Pressed);
    EXPECT_FALSE(g.shown(menu::exitDialog));
    EXPECT_TRUE(g.house().bannerShown(0));
    EXPECT_TRUE(g.shown(menu::fake));
    // The cover is still up at 0.9 s and gone at 1.1 s. The interstitial is requested only as the
    // second runs out, not when No is pressed.
    g.driver.runFor(0.9);
    EXPECT_TRUE(g.shown(menu::fake));
    EXPECT_EQ(g.ads().interstitialRequests, 0);
    g.driver.runFor(0.2);
    EXPECT_FALSE(g.shown(menu::fake));
    EXPECT_EQ(g.ads().interstitialRequests, 1);
}

TEST(MainMenu, TheExitButtonShowsTheDialogOverBannersOneAndTwoAndYesQuits) {
    MenuGame g;
    EXPECT_EQ(g.press("/Canvas/MainMenuPanel/Exit"), PressOutcome::Pressed);
    EXPECT_TRUE(g.shown(menu::exitDialog));
    EXPECT_FALSE(g.house().bannerShown(0));
    EXPECT_TRUE(g.house().bannerShown(1));
    EXPECT_TRUE(g.house().bannerShown(2));
    // Opening the dialog must not ask to quit; only the press on Yes does.
    EXPECT_FALSE(g.engine.quitRequested());
    EXPECT_EQ(g.press("/Canvas/ExitDialog/Card/Yes"), PressOutcome::Pressed);
    EXPECT_TRUE(g.engine.quitRequested());
}

TEST(MainMenu, PlayOpensTheGarageTwoSecondsOnAfterTheInterstitialAndHidesTheMenuHalfASecondLater) {
    MenuGame g;
    // Sounds may have played before the press, so silence is shown by an unchanged count.
    std::size_t sounds = g.engine.service<AudioSystem>().played().size();
    EXPECT_EQ(g.press(menu::play), PressOutcome::Pressed);
    EXPECT_EQ(g.engine.service<AudioSystem>().played().size(), sounds);  // no click
    EXPECT_TRUE(g.shown(menu::fake));
    // Checkpoints counted from the press: at 1.9 s the garage is still hidden, at 2.1 s it is
    // shown with the menu panel still behind it, and at 2.6 s the panel is gone.
    g.driver.runFor(1.9);
    EXPECT_FALSE(g.shown(menu::garage));
    g.driver.runFor(0.2);
    EXPECT_EQ(g.ads().interstitialRequests, 1);
    EXPECT_FALSE(g.shown(menu::fake));
    EXPECT_TRUE(g.shown(menu::garage));
    EXPECT_TRUE(g.shown(menu::panel));
    g.driver.runFor(0.5);
    EXPECT_FALSE(g.shown(menu::panel));
    EXPECT_FALSE(g.shown("/MainMenu"));
    EXPECT_TRUE(g.shown("/VehicleSelection"));
}

TEST(MainMenu, TheLinksGoToTheirAddressesAsOneArgumentAndNothingButHttpIsOpened) {
    MenuGame g;
    // The privacy policy is the page shipped in the content: the one file: address opened.
    const std::string privacy =
        fileUrl(std::filesystem::absolute(std::filesystem::path(COACHLINE_SOURCE_CONTENT_DIR) / "privacy.html")
                    .lexically_normal());
    const std::pair<const char*, std::string> links[] = {
        {"MoreGames", "https://coachline.example.org/more-games"},
        {"RateUs", "https://coachline.example.org/rate"},
        {"Privacy", privacy},
        {"NextTitle", "https://coachline.example.org/next-title"}};
    for (auto [button, url] : links) {
        // Cleared for each link, so a size of one proves that this press opened exactly one thing.
        // The entry is the full argument list, and comparing it with a single string shows that
        // the address was not split.
        g.opened.clear();
        EXPECT_EQ(g.press(std::string(menu::panel) + "/" + button), PressOutcome::Pressed) << button;
        ASSERT_EQ(g.opened.size(), 1u) << button;
        EXPECT_EQ(g.opened[0], std::vector<std::string>{url});
        EXPECT_TRUE(g.shown(menu::panel));
    }
    // An address a designer got wrong is refused, not handed to the opener.
    auto* mm = g.find("/MainMenu").getComponent<MainMenuScript_>();
    g.opened.clear();
    // Swaps the last part of the privacy address for another name in the same folder, so being
    // next to the allowed page is not enough to be opened.
    const std::string otherPage = privacy.substr(0, privacy.rfind('/')) + "/build.json";
    // Covers a local file elsewhere, a neighbour of the allowed page, that page with a query
    // added, a script address, text that looks like a command-line option, and no address at all.
    for (const std::string& bad : {std::string("file:///etc/passwd"), otherPage, privacy + "?x", std::string("javascript:alert(1)"),
                                   std::string("--help"), std::string("")}) {
        // The handler is called directly after its address is replaced. The list is not cleared
        // between rounds, so the one check after the loop covers every address.
        mm->RateUsUrl = bad;
        mm->RateUsButton();
    }
    EXPECT_TRUE(g.opened.empty());
}

}  // namespace
}  // namespace cl::test
