// The game's own off-road level played from the keyboard and the on-screen controls: keys work
// the same buttons a finger does, and "right", however it is given, moves the bus to the right
// of the screen.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "level/GamePlayScript_.h"
#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/core/Log.h"
#include "platform/graphics/Camera.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/Controls.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleService.h"
#include "setup/GameSetup.h"
#include "state/GameManager.h"
#include "support/TempDir.h"

namespace cl::test {
namespace {

class OffroadLevel : public ::testing::Test {
protected:
    TempDir dir;
    Engine engine;
    HeadlessDriver driver{engine};

    void SetUp() override {
        log::setEcho(false);
        installGame(engine,
                    GameSetupOptions{.dataDir = dir.path(), .contentDir = COACHLINE_SOURCE_CONTENT_DIR, .offline = true});
        GameManager::Instance(engine).SelectedMode_ = ModeSelected::OffroadWorld;
        store().WriteInt("LevelIndex", 0);
        store().WriteInt("Vehicle", 0);
        store().WriteInt("IntroShow", 1);  // the fly-over was seen before
        ASSERT_TRUE(engine.scenes().load("Game_PlayScene"));
        ASSERT_TRUE(driver.runUntil([&] { return GamePlayScript_::instance(engine) && GamePlayScript_::instance(engine)->levelStarted(); },
                                    3.0));
        driver.step(2);
    }
    void TearDown() override { engine.shutdown(); }

    SaveStore& store() { return engine.service<SaveStore>(); }
    GamePlayScript_& gp() { return *GamePlayScript_::instance(engine); }
    bool shown(const char* path) { return engine.find(path).shownInHierarchy(); }
    VehicleController& bus() { return *gp().ActiveVehicle.getComponent<VehicleController>(); }
    // A key pressed for a few frames and let go, as a player taps it.
    void tap(Key k) {
        engine.input().setKey(k, true);
        driver.step(3);
        engine.input().setKey(k, false);
        driver.step(3);
    }
};

TEST_F(OffroadLevel, KeysWorkTheButtonsTheScreenShows) {
    // Before the engine runs only the start button is there: Escape and C find nothing to press.
    int view = gp().cameraPosition;
    tap(Key::C);
    tap(Key::Escape);
    EXPECT_EQ(gp().cameraPosition, view);
    EXPECT_FALSE(shown("/Canvas/pauseDialog"));

    // E is the start-engine button: the level starts, not only the engine.
    tap(Key::E);
    EXPECT_TRUE(bus().isEngineRunning());
    EXPECT_FALSE(shown("/Canvas/StartEngineBtn"));
    EXPECT_TRUE(shown("/Canvas/AllControlls"));
    EXPECT_TRUE(shown("/Canvas/DemoPanel")) << "the first start shows the driving help";
    EXPECT_EQ(store().ReadInt("Demo"), 1);

    // Escape goes to the top panel first: it closes the help and does not pause.
    tap(Key::Escape);
    EXPECT_FALSE(shown("/Canvas/DemoPanel"));
    EXPECT_FALSE(shown("/Canvas/pauseDialog"));

    tap(Key::C);
    EXPECT_NE(gp().cameraPosition, view) << "C is the camera button";

    // Escape pauses; under the pause panel the camera key finds its button covered; Escape resumes.
    tap(Key::Escape);
    EXPECT_TRUE(shown("/Canvas/pauseDialog"));
    int paused = gp().cameraPosition;
    tap(Key::C);
    EXPECT_EQ(gp().cameraPosition, paused);
    tap(Key::Escape);
    EXPECT_TRUE(shown("/Canvas/pauseDialog")) << "Resume is under the advertisement cover for its 2 s";
    driver.runFor(2.1);
    tap(Key::Escape);
    EXPECT_FALSE(shown("/Canvas/pauseDialog"));
    EXPECT_TRUE(shown("/Canvas/AllControlls"));

    // R opens the reset panel; Escape closes it again rather than pausing.
    tap(Key::R);
    EXPECT_TRUE(shown("/Canvas/ResetBtn_pnl_"));
    tap(Key::Escape);
    EXPECT_FALSE(shown("/Canvas/ResetBtn_pnl_"));
    EXPECT_FALSE(shown("/Canvas/pauseDialog"));
}

TEST_F(OffroadLevel, TheHornSoundsWhileItsKeyOrButtonIsHeld) {
    tap(Key::E);
    tap(Key::Escape);  // the help
    AudioSource* horn = gp().HornSound.get();
    ASSERT_NE(horn, nullptr);
    auto* button = engine.find("/Canvas/AllControlls/Horn").getComponent<Button>();
    ASSERT_NE(button, nullptr);

    engine.input().setKey(Key::H, true);
    driver.step(30);
    EXPECT_TRUE(horn->isPlaying());
    EXPECT_TRUE(button->isPressed()) << "drawn pressed while its key is held";
    engine.input().setKey(Key::H, false);
    driver.step(2);
    EXPECT_FALSE(horn->isPlaying());
    EXPECT_FALSE(button->isPressed());

    UiSystem& ui = engine.service<UiSystem>();
    auto rect = ui.rectOf(button->object());
    ASSERT_TRUE(rect);
    ui.pointerDown(rect->center());
    driver.step(30);
    EXPECT_TRUE(horn->isPlaying());
    ui.pointerUp(rect->center());
    driver.step(1);
    EXPECT_FALSE(horn->isPlaying());

    // Held when the pause panel comes up: the horn stops with the controls.
    ui.pointerDown(rect->center());
    driver.step(5);
    tap(Key::Escape);
    EXPECT_TRUE(shown("/Canvas/pauseDialog"));
    EXPECT_FALSE(horn->isPlaying());
    ui.pointerUp(rect->center());
}

// The player's own signal holds against the automatic indicators until it is cancelled, the
// other side is chosen, or the turn it announced is done.
TEST_F(OffroadLevel, TheIndicatorKeysSignalUntilTheTurnIsDone) {
    tap(Key::E);
    tap(Key::Escape);
    engine.input().setKey(Key::W, true);
    tap(Key::Z);
    EXPECT_EQ(bus().indicator(), IndicatorState::Left);
    driver.runFor(4.0);  // driving straight on: the automatic update would have turned it off
    EXPECT_EQ(bus().indicator(), IndicatorState::Left);
    tap(Key::Z);
    EXPECT_EQ(bus().indicator(), IndicatorState::Off) << "pressed again";
    tap(Key::X);
    EXPECT_EQ(bus().indicator(), IndicatorState::Right);
    tap(Key::Z);
    EXPECT_EQ(bus().indicator(), IndicatorState::Left) << "the other side";

    // Turning left and straightening up again ends it.
    engine.input().setKey(Key::A, true);
    driver.runFor(1.0);
    EXPECT_EQ(bus().indicator(), IndicatorState::Left);
    engine.input().setKey(Key::A, false);
    driver.runFor(0.5);
    EXPECT_EQ(bus().indicator(), IndicatorState::Off);
    engine.input().setKey(Key::W, false);
}

struct RightCase {
    const char* name;
    ControlScheme scheme;
};

// Straight on for a while, then "right" for two seconds: seen through the camera as it was when
// the turn began, the bus has moved into the right half of the screen.
TEST_F(OffroadLevel, HoldingRightMovesTheBusToTheRightOfTheScreen) {
    tap(Key::E);
    tap(Key::Escape);
    const RightCase cases[] = {{"D key", ControlScheme::TouchButtons},
                               {"right arrow button", ControlScheme::TouchButtons},
                               {"steering wheel", ControlScheme::SteeringWheel}};
    UiSystem& ui = engine.service<UiSystem>();
    glm::vec3 start = gp().ActiveVehicle.position();
    glm::quat startRot = gp().ActiveVehicle.rotation();
    for (const RightCase& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject b = gp().ActiveVehicle;
        b.setPosition(start);
        b.setRotation(startRot);
        engine.service<VehicleService>().setControlScheme(c.scheme);
        engine.input().setKey(Key::W, true);
        driver.runFor(3.0);
        Camera* cam = mainCamera(engine);
        ASSERT_NE(cam, nullptr);
        glm::mat4 seen = cam->projection(16.0f / 9.0f) * cam->view();
        auto screenX = [&] {
            glm::vec4 clip = seen * glm::vec4(b.position(), 1.0f);
            return clip.x / clip.w;
        };
        float before = screenX();
        EXPECT_NEAR(before, 0.0f, 0.1f) << "the camera follows from behind";

        glm::vec2 held{0.0f};
        if (c.name[0] == 'D') {
            engine.input().setKey(Key::D, true);
        } else if (c.scheme == ControlScheme::TouchButtons) {
            held = ui.rectOf(engine.find("/Canvas/AllControlls/Buttons/Right"))->center();
            engine.input().setMousePosition(held);
            engine.input().setMouseButton(MouseButton::Left, true);
        } else {
            // A quarter turn clockwise, from the top of the wheel round to its right side.
            UiRect wheel = *ui.rectOf(engine.find("/Canvas/AllControlls/Steering/Wheel"));
            glm::vec2 c0 = wheel.center(), r = {0, wheel.h * 0.4f};
            engine.input().setMousePosition(c0 + r);
            engine.input().setMouseButton(MouseButton::Left, true);
            driver.step(1);
            for (int i = 1; i <= 8; ++i) {
                float a = 1.5708f * static_cast<float>(i) / 8.0f;
                engine.input().setMousePosition(c0 + glm::vec2(std::sin(a), std::cos(a)) * r.y);
                driver.step(1);
            }
        }
        driver.runFor(2.0);
        EXPECT_GT(bus().steerInput(), 0.5f);
        EXPECT_GT(screenX(), before + 0.15f) << "on the right of the screen";
        engine.input().setKey(Key::D, false);
        engine.input().setMouseButton(MouseButton::Left, false);
        engine.input().setKey(Key::W, false);
        driver.step(2);
    }
}

}  // namespace
}  // namespace cl::test
