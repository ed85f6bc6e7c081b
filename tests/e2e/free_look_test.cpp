// The free-look of the game's own level: the right mouse button (or two fingers) looks round the
// bus through the driving camera's brain, and letting go gives the driving camera its view back.
#include <gtest/gtest.h>

#include "platform/camerarig/VirtualCamera.h"
#include "platform/graphics/Camera.h"
#include "support/ContentLevel.h"

namespace cl::test {
namespace {

// Plays level 0 of the off-road mode with a simulated mouse and checks who owns the camera. The
// fixture rests the pointer at (640, 360) and runs one second before a test reads the camera, and
// drag() then moves that same pointer on, frame by frame.
struct FreeLook : ::testing::Test {
    ContentLevel level{ModeSelected::OffroadWorld, 0};
    SceneObject cam = level.find("/CameraRig/Pivot/Cam");
    glm::vec2 mouse{640, 360};

    void SetUp() override {
        ASSERT_TRUE(level.started);
        ASSERT_TRUE(cam.alive());
        level.engine.input().setMousePosition(mouse);
        level.driver.runFor(1.0);
    }
    // With release false the button stays down, so a following call continues the same drag. The
    // release itself steps no frame.
    void drag(MouseButton b, glm::vec2 step, int frames, bool release = true) {
        Input& in = level.engine.input();
        in.setMouseButton(b, true);
        for (int f = 0; f < frames; ++f) {
            mouse += step;
            in.setMousePosition(mouse);
            level.driver.step();
        }
        if (release) in.setMouseButton(b, false);
    }
};

TEST_F(FreeLook, TheRightButtonLooksRoundTheBusAndLettingGoBringsTheDrivingViewBack) {
    ASSERT_EQ(mainCamera(level.engine)->object(), cam);
    glm::vec3 driving = cam.position();
    glm::vec3 bus = level.bus().position();

    // One frame without movement separates taking over the camera from turning it.
    drag(MouseButton::Right, {0, 0}, 1, false);
    EXPECT_LT(glm::length(cam.position() - driving), 1.5f) << "the look starts from the driving view";
    // 40 frames of 12 pixels take the pointer from x 640 to 1120.
    drag(MouseButton::Right, {12, 0}, 40, false);
    level.driver.runFor(0.6);
    glm::vec3 looking = cam.position();
    EXPECT_GT(glm::length(looking - driving), 8.0f) << "round the bus";
    float away = glm::length(looking - bus);
    EXPECT_GT(away, 6.0f);
    EXPECT_LT(away, 24.5f);
    // The camera looks along its own +z; a dot product above 0.95 allows about 18 degrees off the
    // bus.
    glm::vec3 aim = cam.rotation() * glm::vec3(0, 0, 1);
    EXPECT_GT(glm::dot(aim, glm::normalize(bus - looking)), 0.95f) << "still looking at the bus";

    level.engine.input().setMouseButton(MouseButton::Right, false);
    level.driver.runFor(1.0);
    EXPECT_EQ(cam.localPosition(), glm::vec3(0, 1, 0)) << "on the driving rig again";
    EXPECT_EQ(liveVirtualCamera(level.engine), nullptr);
}

TEST_F(FreeLook, ALeftDragIsTheDriversAndLeavesTheCameraAlone) {
    drag(MouseButton::Left, {12, 0}, 40);
    EXPECT_EQ(liveVirtualCamera(level.engine), nullptr);
    EXPECT_EQ(cam.localPosition(), glm::vec3(0, 1, 0));
}

}  // namespace
}  // namespace cl::test
