// The first-time intro of a mode: when it is due, what it hides while it plays, and what its skip
// or its end brings back, on the level controller's real scene start.
#include <gtest/gtest.h>

#include "LevelGame.h"
#include "level/IntroCutScene.h"
#include "level/LevelManager.h"
#include "platform/anim/Timeline.h"
#include "platform/ui/Controls.h"

namespace cl::test {
namespace {

// An intro like the game's: a hidden template whose copy plays a 2 s timeline with a skip button,
// the timeline's end bound to the mode's end operation.
LevelSceneOptions withIntro(bool city) {
    LevelSceneOptions o;
    o.more = [city](Engine& e) {
        SceneObject holder = e.createObject("CutScenes");
        holder.hide();
        SceneObject intro = e.createObject("Intro", holder);
        auto* cut = intro.addComponent<IntroCutScene>();
        SceneObject show = e.createObject("Show", intro);
        SceneObject skip = e.createObject("Skip", show);
        skip.hide();
        auto* t = show.addComponent<Timeline>();
        t->length = 2.0f;
        t->skipControl = skip;
        t->onEnd.add(cut, city ? "IntroCutScene.SkipOrEndCutScene_City_" : "IntroCutScene.SkipOrEndCutScene_");
        cut->CutSceneObject_ = intro;
        cut->CutSceneObject_Child_ = show;
        cut->Loading_pnl_ = e.find("/Canvas/LoadingPanel");
        e.find("/LevelManager").getComponent<LevelManager>()->StartCinematics_Template_ = intro;
    };
    return o;
}

LevelGameOptions firstStart(ModeSelected mode) {
    LevelGameOptions o;
    o.mode = mode;
    o.introSeen = false;
    o.scene = withIntro(mode == ModeSelected::CityMode);
    return o;
}

Timeline* playingIntro(LevelGame& g) {
    SceneObject show = g.find("/Intro/Show");
    return show.alive() ? show.getComponent<Timeline>() : nullptr;
}

TEST(FirstTimeIntro, PlaysOnlyForTheModeWhoseIntroHasNotBeenSeen) {
    struct Case {
        const char* name;
        ModeSelected mode;
        int introShow, introShowCity;
        bool due;
    };
    const Case cases[] = {
        {"off-road, never seen", ModeSelected::OffroadWorld, 0, 0, true},
        {"off-road, seen", ModeSelected::OffroadWorld, 1, 0, false},
        {"parking, never seen", ModeSelected::Parking, 0, 0, false},
        {"city, never seen", ModeSelected::CityMode, 1, 0, true},
        {"city, seen; off-road's unseen", ModeSelected::CityMode, 0, 1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        LevelGameOptions o = firstStart(k.mode);
        o.introSeen = true;
        LevelSceneOptions scene = o.scene;
        // The flags as the case has them, written before the scene starts.
        scene.more = [k, inner = scene.more](Engine& e) {
            inner(e);
            e.service<SaveStore>().WriteInt("IntroShow", k.introShow);
            e.service<SaveStore>().WriteInt("IntroShowCity", k.introShowCity);
        };
        o.scene = scene;
        LevelGame g(o);
        g.driver.step(2);
        EXPECT_EQ(playingIntro(g) != nullptr, k.due);
        EXPECT_EQ(g.shown("/Canvas/StartEngineBtn"), !k.due) << "the start button waits for the intro";
        EXPECT_EQ(g.shown("/CameraRig"), !k.due) << "and so does the driving camera";
    }
}

TEST(FirstTimeIntro, SkipOrEndGivesTheLevelBackAtOnceThenTheAdAfterTheLoadingPanel) {
    for (bool skipped : {true, false}) {
        SCOPED_TRACE(skipped ? "skipped" : "played to its end");
        LevelGame g(firstStart(ModeSelected::OffroadWorld));
        Timeline* t = playingIntro(g);
        ASSERT_TRUE(t && t->playing());
        EXPECT_TRUE(g.shown("/Intro/Show/Skip")) << "the skip button is offered while it plays";
        const int adsBefore = g.house().counters().interstitialRequests;
        if (skipped) {
            t->Skip();
        } else {
            g.driver.runUntil([&] { return !t->playing(); }, 3.0);
        }
        EXPECT_TRUE(g.shown("/Canvas/StartEngineBtn"));
        EXPECT_TRUE(g.shown("/CameraRig"));
        EXPECT_TRUE(g.shown("/Canvas/LoadingPanel"));
        EXPECT_FALSE(g.shown("/Intro/Show/Skip"));
        EXPECT_EQ(g.store().ReadInt("IntroShow"), 1);
        g.driver.runFor(2.9);
        EXPECT_TRUE(g.shown("/Canvas/LoadingPanel"));
        EXPECT_EQ(g.house().counters().interstitialRequests, adsBefore);
        g.driver.runFor(0.2);
        EXPECT_FALSE(g.shown("/Canvas/LoadingPanel"));
        EXPECT_EQ(g.house().counters().interstitialRequests, adsBefore + 1);
        g.driver.step(2);
        EXPECT_FALSE(g.find("/Intro").alive()) << "the intro removes itself";
        EXPECT_TRUE(g.find("/CutScenes/Intro").alive()) << "its template stays";
    }
}

// A designer who binds the end operation to the skip button as well as to the end runs it twice:
// the second run's wait is cut short when the first removes the intro, so one advert, not two.
TEST(FirstTimeIntro, AnEndThatRunsTwiceAsksForOneAdvert) {
    LevelGame g(firstStart(ModeSelected::OffroadWorld));
    auto* cut = g.find("/Intro").getComponent<IntroCutScene>();
    ASSERT_NE(cut, nullptr);
    const int adsBefore = g.house().counters().interstitialRequests;
    cut->SkipOrEndCutScene_();
    g.driver.runFor(1.0);
    cut->SkipOrEndCutScene_();
    g.driver.runFor(5.0);
    EXPECT_EQ(g.house().counters().interstitialRequests, adsBefore + 1);
    EXPECT_FALSE(g.shown("/Canvas/LoadingPanel"));
    EXPECT_EQ(g.store().ReadInt("IntroShow"), 1);
}

TEST(FirstTimeIntro, TheCityIntroHidesAtOnceAndHandsOverAfterTheLoadingPanel) {
    LevelGame g(firstStart(ModeSelected::CityMode));
    Timeline* t = playingIntro(g);
    ASSERT_TRUE(t && t->playing());
    const int adsBefore = g.house().counters().interstitialRequests;
    t->Skip();
    EXPECT_FALSE(g.shown("/Intro/Show")) << "the visible part goes at once";
    EXPECT_TRUE(g.shown("/Canvas/LoadingPanel"));
    EXPECT_EQ(g.store().ReadInt("IntroShowCity", 0), 1);
    EXPECT_FALSE(g.shown("/Canvas/StartEngineBtn")) << "the level's opening cinematic brings it back, not the intro";
    g.driver.runFor(3.1);
    EXPECT_FALSE(g.shown("/Canvas/LoadingPanel"));
    EXPECT_EQ(g.house().counters().interstitialRequests, adsBefore + 1);
    g.driver.step(2);
    EXPECT_FALSE(g.find("/Intro").alive());
}

}  // namespace
}  // namespace cl::test
