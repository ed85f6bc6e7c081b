// Pause, resume, restart and home; the countdown runs on throughout.
#include <gtest/gtest.h>

#include "LevelGame.h"
#include "support/AdBoxes.h"
#include "support/ContentLevel.h"

namespace cl::test {
namespace {

// The two-second wait begins at the pause and resuming does not cancel it: the advert panel stays
// up, and the interstitial and banners 1 and 2 still follow, over a level already being driven
// again.
TEST(Pause, ResumeWithinTwoSecondsStillGetsTheInterstitialAndBanners) {
    LevelGame g;
    g.gp()->PauseClick();
    EXPECT_TRUE(g.busHeld());
    EXPECT_FALSE(g.shown("/Canvas/AllControlls"));
    EXPECT_TRUE(g.shown("/Canvas/pauseDialog"));
    EXPECT_TRUE(g.shown("/Canvas/AdvertisementPanel"));
    // Banner 3 goes away with the driving controls and comes back as soon as the level resumes,
    // without waiting for the interstitial.
    EXPECT_FALSE(g.house().bannerShown(3));
    EXPECT_EQ(g.eventCount("level_pause_0"), 1);
    g.driver.runFor(1.0);
    g.gp()->Resume();
    EXPECT_FALSE(g.busHeld());
    EXPECT_TRUE(g.shown("/Canvas/AllControlls"));
    EXPECT_FALSE(g.shown("/Canvas/pauseDialog"));
    EXPECT_TRUE(g.house().bannerShown(3));
    EXPECT_EQ(g.house().counters().interstitialRequests, 0);
    // 1.0 s paused plus 1.1 s resumed makes 2.1 s since the pause, just past the wait.
    g.driver.runFor(1.1);
    EXPECT_FALSE(g.shown("/Canvas/AdvertisementPanel"));
    EXPECT_EQ(g.house().counters().interstitialRequests, 1);
    EXPECT_TRUE(g.house().bannerShown(1));
    EXPECT_TRUE(g.house().bannerShown(2));
}

TEST(Pause, WorksOfflineAndTheCountdownRunsOutWhilePaused) {
    LevelGame g({.online = false});
    // Cut to 5 s so that the 6 s run below outlasts it with the pause dialog still open.
    g.gp()->TotalTime = 5.0f;
    g.gp()->PauseClick();
    EXPECT_TRUE(g.shown("/Canvas/pauseDialog"));
    g.driver.runFor(6.0);
    EXPECT_EQ(g.store().ReadString("GameOver"), "TimeUp");
    EXPECT_EQ(g.resultsLoads, 1);
    // The pause that counts as level_pause_0 online leaves no event at all offline.
    EXPECT_TRUE(g.events().empty());
}

struct LeaveCase {
    ModeSelected mode;
    bool restart;
    const char* scene;
};

TEST(Leaving, RestartReloadsTheModesSceneAndHomeTheMenuAfterTwoAndAHalfSeconds) {
    const LeaveCase cases[] = {
        {ModeSelected::Parking, true, "Game_PlayScene"},
        {ModeSelected::CityMode, true, "Game_PlayCity"},
        {ModeSelected::OffroadWorld, true, "Game_PlayScene"},
        {ModeSelected::OffroadWorld, false, "Main_MenuScene"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(modeName(c.mode)) + (c.restart ? " restart" : " home"));
        LevelGame g({.mode = c.mode, .levelIndex = 2});
        g.gp()->PauseClick();
        // Set after the pause, so the waits below run at normal speed whatever scale the pause
        // left.
        g.engine.time().timeScale = 1.0f;
        if (c.restart) {
            g.gp()->Restart();
            EXPECT_TRUE(g.shown("/Canvas/AllControlls"));
            EXPECT_TRUE(g.house().bannerShown(0));
        } else {
            g.gp()->Home();
            EXPECT_FALSE(g.shown("/Canvas/AllControlls"));
        }
        EXPECT_FALSE(g.shown("/Canvas/pauseDialog"));
        EXPECT_TRUE(g.shown("/Canvas/LoadingPanel"));
        // Read after the leave was asked for, so the checks compare against loads already made in
        // starting the level.
        std::uint64_t loads = g.engine.scenes().loadsCompleted();
        // 2.4 s and then 0.2 s more bracket the 2.5 s delay: no load at 2.4 s, exactly one by 2.6
        // s.
        g.driver.runFor(2.4);
        EXPECT_EQ(g.engine.scenes().loadsCompleted(), loads);
        g.driver.runFor(0.2);
        EXPECT_EQ(g.engine.scenes().loadsCompleted(), loads + 1);
        EXPECT_EQ(g.engine.scenes().activeScene(), c.scene);
        EXPECT_EQ(g.store().ReadInt(GameManager::Instance(g.engine).levelIndexKey(c.mode)), 2);
        // Leaving is not an ending, so no result may be stored.
        EXPECT_FALSE(g.store().Contains("GameOver"));
        if (c.restart) {
            // Looked up again because the scene was reloaded; the checks after it dereference the
            // pointer.
            ASSERT_NE(g.gp(), nullptr);  // the same level from its beginning
            EXPECT_EQ(g.gp()->LevelIndex, 2);
            EXPECT_GT(g.gp()->TotalTime, 229.5f);  // a fresh countdown
        }
    }
}


// The pause panel's ad boxes come into the top corners over the level: the dashboard and the
// mini-map under them lie wholly beneath a box, and the panel's own widgets clear of it.
TEST(Pause, TheAdBoxesCoverTheLevelsWidgetsWholeOrNotAtAll) {
    for (ModeSelected mode : {ModeSelected::OffroadWorld, ModeSelected::Parking, ModeSelected::CityMode}) {
        // 16:9 screens: at other shapes the level's canvas grows by a blend of width and height,
        // the boxes with the tighter side.
        for (glm::vec2 screen : {glm::vec2(1280, 720), glm::vec2(1920, 1080)}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(mode)) + " at " + std::to_string(int(screen.x)));
            ContentLevel g(mode, 0);
            ASSERT_TRUE(g.started);
            g.engine.service<UiSystem>().setScreenSize(screen);
            g.gp().PauseClick();
            g.driver.runFor(2.1);
            // Without this the next check could pass simply because no box was on screen.
            ASSERT_TRUE(g.engine.service<AdSystem>().house()->bannerShown(1));
            // An empty list means no widget is only partly covered; on failure the list shows what
            // was returned.
            EXPECT_EQ(widgetsCutByAdBoxes(g.engine, g.find("/Canvas"), {1, 2}), std::vector<std::string>{});
        }
    }
}

}  // namespace
}  // namespace cl::test
