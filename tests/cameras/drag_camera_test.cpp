// The drag-to-orbit camera: dragging, its limits, the home pose and the hold-to-look free-look
// that hands the view to a camera brain and back.
#include <gtest/gtest.h>

#include "OrbitScene.h"
#include "cameras/CameraController.h"
#include "platform/camerarig/VirtualCamera.h"
#include "platform/core/Log.h"

namespace cl::test {
namespace {

// The constructor builds the scene that the tests below share: a home pose, a rig carrying the
// controller, and a virtual camera on an object of its own. Tests drive it through button and
// moveMouse, then compare the rig with home and the virtual camera with the target.
struct DragCamera : CameraScene {
    SceneObject home = engine.createObject("Home");
    SceneObject rigObject = engine.createObject("Rig");
    VirtualCamera* vcam = engine.createObject("Look").addComponent<VirtualCamera>();
    CameraController* cam = nullptr;

    DragCamera() {
        home.setPose({0, 4, -12}, fromPitchYaw(15, 0));
        cam = rigObject.addComponent<CameraController>();
        cam->target = target;
        cam->virtualCamera = vcam;
        cam->parentHandler_ = home;
        // The references go in before this step, because the controller checks them when it
        // starts.
        driver.step();
    }
    // The step gives the press or release a frame of its own, so a moveMouse that follows begins
    // with the button already in its new state.
    void button(MouseButton b, bool down) {
        in().setMouseButton(b, down);
        driver.step();
    }
};

TEST_F(DragCamera, AButtonDownAndUpInOneFrameNeitherDragsNorMoves) {
    glm::vec3 before = rigObject.position();
    // Input is set directly here: going through button() would put a step between press and
    // release and make them two frames.
    in().setMouseButton(MouseButton::Left, true);
    in().setMouseButton(MouseButton::Left, false);
    mouse += glm::vec2(50, 50);
    in().setMousePosition(mouse);
    driver.step();
    EXPECT_FALSE(cam->dragging());
    EXPECT_EQ(rigObject.position(), before);
    moveMouse({50, 0}, 5);
    EXPECT_EQ(rigObject.position(), before) << "nothing moves while the button is up";
}

TEST_F(DragCamera, ADragTurnsTheRigAtTheHomeDistanceWithPitchLimitedAndYawFree) {
    cam->rotationSpeed = 400;
    button(MouseButton::Left, true);
    // Dragging up lowers the pitch. The way back takes 80 frames instead of 40 because it has to
    // cross the whole range, from -30 to 60.
    moveMouse({0, 60}, 40);
    EXPECT_FLOAT_EQ(cam->pitch(), -30.0f);
    moveMouse({0, -60}, 80);
    EXPECT_FLOAT_EQ(cam->pitch(), 60.0f);
    moveMouse({120, 0}, 60);
    EXPECT_GT(cam->yaw(), 360.0f) << "the yaw has no limit";

    float homeDistance = glm::length(home.position() - target.position());
    EXPECT_FLOAT_EQ(cam->distance(), homeDistance);
    EXPECT_NEAR(glm::length(rigObject.position() - target.position()), homeDistance, 1e-3f);
    // Forward is +z, and the dot product of two unit vectors is 1 when they point the same way.
    glm::vec3 aim = vcam->object().rotation() * glm::vec3(0, 0, 1);
    EXPECT_NEAR(glm::dot(aim, glm::normalize(target.position() - vcam->object().position())), 1.0f, 1e-4f)
        << "the virtual camera looks at the target from the rig";

    home.setPosition({0, 0, -40});  // farther than maxDistance
    // The button is still down, so one more frame of dragging takes up the new home distance, cut
    // to 20.
    moveMouse({1, 0}, 1);
    EXPECT_FLOAT_EQ(cam->distance(), 20.0f);
}

TEST_F(DragCamera, EnablingAgainPutsTheRigBackAtHome) {
    button(MouseButton::Left, true);
    moveMouse({80, 20}, 10);
    button(MouseButton::Left, false);
    // Without this distance from home, the checks after enabling would pass even if nothing had
    // been reset.
    ASSERT_GT(glm::length(rigObject.position() - home.position()), 0.5f);
    cam->setEnabled(false);
    cam->setEnabled(true);
    EXPECT_EQ(rigObject.position(), home.position());
    EXPECT_NEAR(glm::dot(rigObject.rotation(), home.rotation()), 1.0f, 1e-5f);
}

TEST_F(DragCamera, MissingReferencesAreLoggedAtStartAndTheRigKeepsRunning) {
    struct Case {
        bool target, vcam;
        const char* line;
    } cases[] = {{false, true, "Target not set. Please set the target object."},
                 {true, false, "Virtual camera not set"}};
    for (const Case& c : cases) {
        // Clearing the log ties the line found below to this case's controller.
        log::clearRecent();
        auto* other = engine.createObject("Other").addComponent<CameraController>();
        if (c.target) other->target = target;
        if (c.vcam) other->virtualCamera = vcam;
        driver.step();
        EXPECT_TRUE(log::contains(c.line)) << c.line;
        // The drag runs the controller with its reference still missing; it must neither crash nor
        // switch itself off.
        button(MouseButton::Left, true);
        moveMouse({10, 0}, 3);
        button(MouseButton::Left, false);
        EXPECT_TRUE(other->enabled());
    }
}

TEST_F(DragCamera, HoldToLookIsLiveOnlyWhileItsButtonOrTwoFingersAreDown) {
    cam->dragButton = KeyCode::Mouse1;
    cam->holdToLook = true;
    cam->twoFingerDrag = true;
    // The fixture has already started the controller, so switching it off and on takes it through
    // enabling again with the new settings.
    cam->setEnabled(false);
    cam->setEnabled(true);
    EXPECT_FALSE(vcam->live()) << "no look until a drag";

    button(MouseButton::Left, true);
    moveMouse({40, 0}, 3);
    button(MouseButton::Left, false);
    EXPECT_FALSE(vcam->live()) << "the primary button is the driver's, not the look's";

    button(MouseButton::Right, true);
    EXPECT_TRUE(vcam->live());
    EXPECT_NEAR(glm::length(vcam->object().position() - home.position()), 0.0f, 1e-3f)
        << "the look starts where the home stands";
    moveMouse({40, 0}, 5);
    EXPECT_GT(glm::length(vcam->object().position() - home.position()), 0.5f);
    button(MouseButton::Right, false);
    EXPECT_FALSE(vcam->live());

    // Each finger is a position and a movement. Both rest here, so their number alone makes the
    // look live.
    touchFrame({{{500, 300}, {0, 0}}, {{700, 300}, {0, 0}}});
    EXPECT_TRUE(vcam->live()) << "two fingers are the button too";
    for (int f = 0; f < 5; ++f) touchFrame({{{500, 300}, {30, 0}}, {{700, 300}, {30, 0}}});
    EXPECT_GT(glm::length(vcam->object().position() - home.position()), 0.5f);
    touchFrame({{{500, 300}, {0, 0}}});
    EXPECT_FALSE(vcam->live()) << "lifting a finger lets go";
}

}  // namespace
}  // namespace cl::test
