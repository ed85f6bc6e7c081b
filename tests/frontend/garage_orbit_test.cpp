// The garage's orbit camera on the real menu scene: it takes over where the garage camera's
// animation stops, a drag turns it round the bus on show, the wheel zooms in, and the walls
// pull it in.
#include <gtest/gtest.h>

#include "MenuGame.h"
#include "cameras/SmoothOrbitCam1.h"
#include "platform/graphics/Camera.h"

namespace cl::test {
namespace {

// Drives the garage's orbit camera with raw mouse state and reads back its yaw, distance and
// position. The fixture opens the garage and waits until the rig is up, so a test starts with the
// camera already handed over. Mouse input is set on the engine's input object and takes effect as
// frames are stepped; tests that turn or zoom the view then let seconds pass before measuring.
// Limits are checked with tolerances, because the exact resting point is not what matters.
constexpr const char* kRig = "/Canvas/GaragePanel/Controls/OrbitRig";

struct GarageOrbit : ::testing::Test {
    MenuGame game;
    SmoothOrbitCam1* orbit = nullptr;

    void SetUp() override {
        game.openGarage();
        game.driver.runFor(3.0);  // the camera's way in, then the controls
        SceneObject rig = game.find(kRig);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use orbit
        // without checking it for null.
        ASSERT_TRUE(rig.alive());
        orbit = rig.getComponent<SmoothOrbitCam1>();
        ASSERT_NE(orbit, nullptr);
    }
    Input& in() { return game.engine.input(); }
    // One frame runs with the cursor at the start point before the button goes down, so the jump
    // to (640, 300) is not part of the drag. drag({25, 0}, 40) then ends at x = 640 + 40 * 25 =
    // 1640.
    void drag(glm::vec2 step, int frames) {
        glm::vec2 p(640, 300);
        in().setMousePosition(p);
        game.driver.step();
        in().setMouseButton(MouseButton::Left, true);
        for (int f = 0; f < frames; ++f) {
            p += step;
            in().setMousePosition(p);
            game.driver.step();
        }
        in().setMouseButton(MouseButton::Left, false);
        game.driver.step();
    }
};

TEST_F(GarageOrbit, ItTakesOverWhereTheGarageCameraStops) {
    Camera* main = mainCamera(game.engine);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->object().path(), std::string(kRig) + "/Lens");
    SceneObject garageCamera = game.find("/VehicleSelection/GarageCamera");
    EXPECT_LT(glm::length(orbit->object().position() - garageCamera.position()), 0.3f)
        << "the hand-over from the animated camera does not show";
}

TEST_F(GarageOrbit, ADragTurnsRoundTheBusAndTheWallsPullTheCameraIn) {
    drag({25, 0}, 40);
    game.driver.runFor(4.0);
    // Either direction counts: a yaw of 226 or 134 passes, 225 or 135 does not.
    EXPECT_GT(std::abs(orbit->yaw() - 180.0f), 45.0f) << "turned well round";
    glm::vec3 p = orbit->object().position();
    EXPECT_LT(std::abs(p.x), 13.0f) << "inside the side walls";
    EXPECT_LT(std::abs(p.z), 17.5f);
    EXPECT_GE(orbit->distance, orbit->distanceMin);
    EXPECT_GT(p.y, 1.0f) << "above the floor";
}

TEST_F(GarageOrbit, OpeningTheGarageAgainStartsFromTheGarageCamerasPoseOnceMore) {
    glm::vec3 first = orbit->object().position();
    drag({25, 0}, 40);
    in().addScroll(10);
    game.driver.runFor(2.0);
    // Without a clear move away first, finding the camera back at its first pose would prove
    // nothing.
    ASSERT_GT(glm::length(orbit->object().position() - first), 3.0f);
    ASSERT_EQ(game.press("/Canvas/GaragePanel/TopBar/Back"), PressOutcome::Pressed);
    game.driver.runFor(2.0);
    game.openGarage();
    game.driver.runFor(1.0);
    EXPECT_LT(glm::length(orbit->object().position() - first), 0.3f);
    // The scroll changed the distance as well, so opening the garage must reset the zoom and not
    // just the angle.
    EXPECT_FLOAT_EQ(orbit->distance, 17.2f);
}

TEST_F(GarageOrbit, TheWheelZoomsInOnTheBus) {
    float before = orbit->distance;
    in().addScroll(10);
    game.driver.runFor(2.0);
    EXPECT_LT(orbit->distance, before - 4.0f);
    EXPECT_GE(orbit->distance, orbit->distanceMin);
}

TEST_F(GarageOrbit, ADragOnAButtonDoesNotTurnTheCamera) {
    SceneObject next = game.find(menu::select);
    auto rect = game.engine.service<UiSystem>().rectOf(next);
    ASSERT_TRUE(rect);
    glm::vec2 p = rect->center();
    // The UI system and the input object are told of the pointer separately. Both have to hold the
    // same point, here and in the loop, for the press to count as one on the button.
    game.engine.service<UiSystem>().pointerMove(p);
    in().setMousePosition(p);
    game.driver.step();
    // Read after the pointer has settled, so that only the 10 * 3 = 30 units of travel with the
    // button down could change it.
    float yaw = orbit->yaw();
    in().setMouseButton(MouseButton::Left, true);
    for (int f = 0; f < 10; ++f) {
        p.x += 3;
        game.engine.service<UiSystem>().pointerMove(p);
        in().setMousePosition(p);
        game.driver.step();
    }
    in().setMouseButton(MouseButton::Left, false);
    EXPECT_FLOAT_EQ(orbit->yaw(), yaw);
}

}  // namespace
}  // namespace cl::test
