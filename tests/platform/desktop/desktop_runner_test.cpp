// The game's window as a player meets it: a click arrives through the window's event queue.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/desktop/DesktopRunner.h"
#include "platform/ui/UiSystem.h"
#include "platform/ads/Ads.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleService.h"
#include "setup/GameSetup.h"
#include "support/TempDir.h"

#ifndef COACHLINE_TEST_FIXTURES_DIR
#error "COACHLINE_TEST_FIXTURES_DIR must name tests/fixtures"
#endif

namespace cl {
namespace {

// Plays the installed game through its desktop window by putting made-up events into SDL's queue
// and running frames that pick them up. The fixture gives each test a fresh data folder, engine
// and runner with the DesktopTest scene loaded, and the tests then look at widgets, the bus, the
// ad overlay or the files written. Window coordinates count y from the top and UI rectangles from
// the bottom, so positions are flipped with 720 - y. The runner is declared after the engine it
// uses, so it is destroyed first.
struct DesktopFixture : ::testing::Test {
    test::TempDir data;
    Engine engine;
    std::unique_ptr<DesktopRunner> runner;

    // The game is installed before the runner is made, and the scene is loaded once both exist. A
    // failed ASSERT here makes the test body be skipped.
    void SetUp() override {
        installGame(engine, {data.path(), std::filesystem::path(COACHLINE_TEST_FIXTURES_DIR) / "desktop", true});
        WindowOptions w;
        w.width = 1280;
        w.height = 720;
        // Frames need not wait for the display; game time comes from the fixed 1/60 passed to
        // runFrames.
        w.vsync = false;
        runner = std::make_unique<DesktopRunner>(engine, w, data.path());
        ASSERT_TRUE(engine.scenes().load("DesktopTest"));
        // A load takes effect at the end of a frame, so the first frame swaps the scene in and the
        // second runs it.
        runner->runFrames(2, 1 / 60.0f);
    }

    // A left click as the window system would deliver it, in window coordinates (y down).
    void click(float x, float y) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = SDL_PRESSED;
        e.button.x = static_cast<int>(x);
        e.button.y = static_cast<int>(y);
        // SDL copies the event into its queue, so e can be changed and pushed again for the
        // release.
        SDL_PushEvent(&e);
        // Press and release fall in separate frames, so the UI sees the button held before it is
        // let go.
        runner->runFrames(1, 1 / 60.0f);
        e.type = SDL_MOUSEBUTTONUP;
        e.button.state = SDL_RELEASED;
        SDL_PushEvent(&e);
        runner->runFrames(1, 1 / 60.0f);
    }
};

TEST_F(DesktopFixture, AClickThroughTheEventQueueRunsTheButtonsBinding) {
    UiSystem& ui = engine.service<UiSystem>();
    SceneObject go = engine.find("/Canvas/Panel/Go");
    ASSERT_TRUE(go);
    auto rect = ui.rectOf(go);
    ASSERT_TRUE(rect);
    auto* label = engine.find("/Canvas/Panel/Go/Label").getComponent<Label>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "Start");

    // The window is 720 high, so a centre 100 above the bottom becomes 620 from the top.
    click(rect->x - 40, 720 - rect->center().y);  // beside the button: nothing
    EXPECT_EQ(label->text, "Start");
    click(rect->center().x, 720 - rect->center().y);
    EXPECT_EQ(label->text, "Pressed");
}

TEST_F(DesktopFixture, F12SavesAScreenshotIntoTheDataFolder) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    // Just the scancode is filled in and the key's label stays zero, so F12 has to be recognised
    // by its scancode.
    e.key.keysym.scancode = SDL_SCANCODE_F12;
    e.key.state = SDL_PRESSED;
    SDL_PushEvent(&e);
    runner->runFrames(1, 1 / 60.0f);
    int pngs = 0;
    // The comparison adds 1 for a match and 0 otherwise. The folder is new for this test, so one
    // PNG means one screenshot.
    for (auto& f : std::filesystem::directory_iterator(data.path())) pngs += f.path().extension() == ".png";
    EXPECT_EQ(pngs, 1);
    EXPECT_TRUE(runner->lastScreenshotOk());
}

TEST_F(DesktopFixture, ClosingTheWindowAsksTheGameToQuit) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    runner->runFrames(1, 1 / 60.0f);
    EXPECT_TRUE(engine.quitRequested());
}

}  // namespace
}  // namespace cl

namespace cl {
namespace {

// A left-button drag as the window system would deliver it, in window coordinates (y down).
void drag(DesktopRunner& runner, glm::vec2 from, glm::vec2 to, int steps) {
    // The pointer is moved to the start before the press, so the drag does not begin with a jump
    // from wherever it was.
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<int>(from.x);
    e.motion.y = static_cast<int>(from.y);
    SDL_PushEvent(&e);
    // SDL_Event is a union, so it is cleared before another kind of event is written over the old
    // fields.
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<int>(from.x);
    e.button.y = static_cast<int>(from.y);
    SDL_PushEvent(&e);
    runner.runFrames(1, 1 / 60.0f);
    for (int i = 1; i <= steps; ++i) {
        // Evenly spaced points on a straight line, the last one exactly at to. With 8 steps from
        // (0, -90) to (90, 0), step 4 is at (45, -45).
        glm::vec2 p = from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps));
        e = {};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = static_cast<int>(p.x);
        e.motion.y = static_cast<int>(p.y);
        e.motion.state = SDL_BUTTON_LMASK;
        SDL_PushEvent(&e);
        // One frame per point, so the wheel follows the turn in small angles instead of one leap.
        runner.runFrames(1, 1 / 60.0f);
    }
    e = {};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<int>(to.x);
    e.button.y = static_cast<int>(to.y);
    SDL_PushEvent(&e);
    runner.runFrames(1, 1 / 60.0f);
}

TEST_F(DesktopFixture, TurningTheOnScreenWheelSteersTheBus) {
    engine.service<VehicleService>().setControlScheme(ControlScheme::SteeringWheel);
    // The controls are shown or hidden and laid out during frames, so the wheel's rectangle is
    // asked for after these.
    runner->runFrames(2, 1 / 60.0f);
    SceneObject wheel = engine.find("/Canvas/Controls/Steering/Wheel");
    ASSERT_TRUE(wheel.shownInHierarchy()) << "the wheel scheme shows the wheel";
    EXPECT_FALSE(engine.find("/Canvas/Controls/Buttons").shownInHierarchy());
    auto rect = engine.service<UiSystem>().rectOf(wheel);
    ASSERT_TRUE(rect);
    VehicleController* bus = engine.find("/Bus").getComponent<VehicleController>();
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(bus->steerInput(), 0.0f);

    // From the top of the wheel round to its right side: a clockwise quarter turn.
    glm::vec2 c(rect->center().x, 720 - rect->center().y);
    // y counts down here, so (0, -90) lies above the centre. The path is the chord, not the arc,
    // and comes within about 64 of the centre, yet its angle still sweeps the full quarter turn.
    drag(*runner, c + glm::vec2(0, -90), c + glm::vec2(90, 0), 8);
    EXPECT_GT(bus->steerInput(), 0.5f) << "turned right";
    // This drag starts after one to the right, so the steering has to come back through zero to
    // end up negative.
    drag(*runner, c + glm::vec2(0, -90), c + glm::vec2(-90, 0), 16);
    EXPECT_LT(bus->steerInput(), 0.0f) << "turned left";
}

}  // namespace
}  // namespace cl

namespace cl {
namespace {

TEST_F(DesktopFixture, AFullScreenAdTakesThePressesUntilItsCloseButtonIsClicked) {
    HouseAdClient* house = engine.service<AdSystem>().house();
    ASSERT_NE(house, nullptr);
    // 90 frames of 1/60 give the loading 1.5 seconds of game time.
    runner->runFrames(90, 1 / 60.0f);  // the house interstitial loads at start-up
    ASSERT_TRUE(house->interstitialReady());
    house->showInterstitial();
    runner->runFrames(1, 1 / 60.0f);
    ASSERT_EQ(house->overlay(), AdOverlay::Interstitial);

    auto rect = engine.service<UiSystem>().rectOf(engine.find("/Canvas/Panel/Go"));
    ASSERT_TRUE(rect);
    // The same click turns the label to "Pressed" when no ad is up, so an unchanged "Start" shows
    // that the overlay took it.
    click(rect->center().x, 720 - rect->center().y);
    EXPECT_EQ(engine.find("/Canvas/Panel/Go/Label").getComponent<Label>()->text, "Start")
        << "the button under the ad must not react";
    // 45 in from the right edge and 45 down from the top, already in window coordinates, so there
    // is nothing to flip.
    click(1280 - 45, 45);
    EXPECT_EQ(house->overlay(), AdOverlay::None);
}

}  // namespace
}  // namespace cl
