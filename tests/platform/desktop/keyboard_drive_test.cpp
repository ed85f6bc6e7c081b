// Off-road level 1 of the game's own content, won from the keyboard alone: every key reaches the
// game as an SDL event in the window's queue, found by the label on the key (W, A, S, D, E), the
// way a player who reads the driving help plays it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "level/GamePlayScript_.h"
#include "level/LevelRoute.h"
#include "platform/ads/Ads.h"
#include "platform/core/Engine.h"
#include "platform/desktop/DesktopRunner.h"
#include "platform/physics/RigidBody.h"
#include "platform/save/SaveStore.h"
#include "platform/vehicle/VehicleController.h"
#include "setup/GameSetup.h"
#include "state/GameManager.h"
#include "support/TempDir.h"

#include "SdlKeys.h"

namespace cl {
namespace {

constexpr float kFrame = 1.0f / 30.0f;

class KeyboardPlayer {
public:
    explicit KeyboardPlayer(DesktopRunner& runner) : runner_(runner) {}

    // The key whose label is `label`, held or let go, as the window system reports it.
    void set(SDL_Keycode label, bool down) {
        bool& held = held_[label];
        if (held == down) return;
        held = down;
        test::pushKey(label, down);
    }
    void tap(SDL_Keycode label) {
        set(label, true);
        runner_.runFrames(3, kFrame);
        set(label, false);
        runner_.runFrames(3, kFrame);
    }
    bool held(SDL_Keycode label) { return held_[label]; }

private:
    DesktopRunner& runner_;
    std::map<SDL_Keycode, bool> held_;
};

// With COACHLINE_TEST_SHOTS set to a folder, the drive leaves pictures of its main moments there.
void picture(DesktopRunner& runner, const char* name, int settleFrames = 0) {
    const char* dir = std::getenv("COACHLINE_TEST_SHOTS");
    if (!dir || !*dir) return;
    runner.runFrames(settleFrames, kFrame);
    runner.requestScreenshot(std::filesystem::path(dir) / (std::string(name) + ".png"));
    runner.runFrames(1, kFrame);
}

TEST(KeyboardDrive, OffroadLevelOneIsWonWithWASDAndE) {
    test::TempDir data;
    Engine engine;
    installGame(engine, GameSetupOptions{.dataDir = data.path(), .contentDir = COACHLINE_SOURCE_CONTENT_DIR,
                                         .offline = true});
    GameManager::Instance(engine).SelectedMode_ = ModeSelected::OffroadWorld;
    SaveStore& store = engine.service<SaveStore>();
    store.WriteInt("LevelIndex", 0);
    store.WriteInt("Vehicle", 0);
    store.WriteInt("IntroShow", 1);  // the fly-over was seen before
    WindowOptions w;
    bool pictures = std::getenv("COACHLINE_TEST_SHOTS") != nullptr;
    w.width = pictures ? 1280 : 480;  // small is quicker; pictures are looked at
    w.height = pictures ? 720 : 270;
    w.vsync = false;
    DesktopRunner runner(engine, w, data.path(), std::filesystem::path(COACHLINE_SOURCE_CONTENT_DIR) / "sprites");
    ASSERT_TRUE(engine.scenes().load("Game_PlayScene"));
    runner.runFrames(3, kFrame);
    GamePlayScript_* gp = GamePlayScript_::instance(engine).get();
    ASSERT_TRUE(gp && gp->levelStarted());
    SceneObject bus = gp->ActiveVehicle;
    auto* vc = bus.getComponent<VehicleController>();
    ASSERT_NE(vc, nullptr);
    std::vector<glm::vec3> route = levelRoute(gp->levelList()[0].PlayerStartPoint.parent());
    ASSERT_GE(route.size(), 2u);

    KeyboardPlayer keys(runner);
    picture(runner, "keyboard-0-start");
    keys.tap(SDLK_e);
    picture(runner, "keyboard-1-help");
    EXPECT_TRUE(vc->isEngineRunning()) << "E started the engine";
    EXPECT_TRUE(engine.find("/Canvas/AllControlls").shownInHierarchy()) << "and the level";
    keys.tap(SDLK_RETURN);  // the driving help's OK
    EXPECT_FALSE(engine.find("/Canvas/DemoPanel").shownInHierarchy());

    // Steer for a point on the road some way ahead; hold a steady, careful speed.
    constexpr float kLookAhead = 14.0f, kCruiseKmh = 24.0f;
    float steerBefore = 0.0f;
    bool steeredBothWays[2] = {false, false};
    int frames = 0;
    bool heldSeen = false;
    while (store.ReadString("GameOver").empty() && frames < 30 * 240) {
        if (!bus.alive()) break;
        glm::vec3 p = bus.position();
        std::optional<RoutePoint> on = nearestOnRoute(route, p);
        glm::vec3 target = on ? on->position + on->direction * kLookAhead : route.back();
        glm::vec3 to = target - p;
        to.y = 0.0f;
        float side = glm::length(to) > 0.1f ? glm::dot(glm::normalize(to), bus.right()) : 0.0f;
        keys.set(SDLK_d, side > 0.04f);
        keys.set(SDLK_a, side < -0.04f);
        float kmh = vc->speedKmh();
        keys.set(SDLK_w, kmh < kCruiseKmh - 2.0f);
        keys.set(SDLK_s, kmh > kCruiseKmh + 6.0f);
        runner.runFrames(1, kFrame);
        ++frames;
        if (frames == 30 * 10) {
            // C goes round the three camera views; Escape pauses and, once its cover has gone, resumes.
            picture(runner, "keyboard-2-view1");
            int view = gp->cameraPosition;
            for (const char* name : {"keyboard-2-view2", "keyboard-2-view3"}) {
                keys.tap(SDLK_c);
                picture(runner, name, 15);
            }
            keys.tap(SDLK_c);
            EXPECT_EQ(gp->cameraPosition, view) << "round the three views";
            keys.tap(SDLK_ESCAPE);
            EXPECT_TRUE(engine.find("/Canvas/pauseDialog").shownInHierarchy());
            runner.runFrames(70, kFrame);  // the pause's advertisement comes up over it all
            HouseAdClient* house = engine.service<AdSystem>().house();
            ASSERT_NE(house, nullptr);
            EXPECT_NE(house->overlay(), AdOverlay::None);
            keys.tap(SDLK_ESCAPE);  // closes the advertisement, and only that
            EXPECT_EQ(house->overlay(), AdOverlay::None);
            EXPECT_TRUE(engine.find("/Canvas/pauseDialog").shownInHierarchy());
            picture(runner, "keyboard-2-pause");
            keys.tap(SDLK_ESCAPE);
            EXPECT_FALSE(engine.find("/Canvas/pauseDialog").shownInHierarchy());
        }
        if (!heldSeen && bus.getComponent<RigidBody>()->kinematic()) {
            heldSeen = true;
            runner.runFrames(45, kFrame);
            picture(runner, "keyboard-3-stop");
        }
        if (keys.held(SDLK_d) && vc->steerInput() > steerBefore) steeredBothWays[0] = true;
        if (keys.held(SDLK_a) && vc->steerInput() < steerBefore) steeredBothWays[1] = true;
        steerBefore = vc->steerInput();
    }
    for (SDL_Keycode k : {SDLK_w, SDLK_a, SDLK_s, SDLK_d}) keys.set(k, false);
    EXPECT_TRUE(steeredBothWays[0] && steeredBothWays[1]) << "D steered right and A left";
    EXPECT_EQ(store.ReadString("GameOver"), "LevelComplete") << "after " << frames * kFrame << " s";
    EXPECT_GE(store.ReadInt("Stars"), 2) << "a careful drive";
    for (int i = 0; i < 150 && engine.scenes().activeScene() != "Game_OverScene"; ++i) runner.runFrames(1, kFrame);
    EXPECT_EQ(engine.scenes().activeScene(), "Game_OverScene");
    picture(runner, "keyboard-4-results", 30 * 9);  // past the cover and the interstitial
}

}  // namespace
}  // namespace cl
