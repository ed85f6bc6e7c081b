// The orbit camera on small scenes built in code: input modes, limits, zoom, pull-in, the floor
// and panning.
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "OrbitScene.h"
#include "cameras/SmoothOrbitCam1.h"
#include "platform/ui/UiSystem.h"

namespace cl::test {
namespace {

using Input_ = SmoothOrbitCam1::InputType;

// Tests build their rigs through rig(), which gives mouse input, the primary button as orbit key
// and no ground hovering, then lets the test change any of it. Several rigs can share the scene
// and then receive the same input.
struct OrbitCamera : CameraScene {
    // A rig looking at the target from `yaw` and `pitch` degrees, with no floor unless asked.
    SmoothOrbitCam1* rig(float yaw, float pitch, const std::function<void(SmoothOrbitCam1&)>& set = {}) {
        SceneObject o = engine.createObject("Rig");
        o.setRotation(fromPitchYaw(pitch, yaw));
        // The camera sits on a child, so panning can shift it locally while the rig itself orbits.
        engine.createObject("Lens", o).addComponent<Camera>();
        auto* cam = o.addComponent<SmoothOrbitCam1>();
        cam->target = target;
        cam->InputSelection = Input_::MOUSE;
        cam->orbitKey = KeyCode::Mouse0;
        cam->EnableGroundHovering = false;
        // The test's own settings come after the defaults, so they win, and before the step, so
        // the component starts with them.
        if (set) set(*cam);
        driver.step();  // start
        return cam;
    }
    void holdMouse(MouseButton b, bool down) {
        in().setMouseButton(b, down);
        driver.step();
    }
};

TEST_F(OrbitCamera, WithNoTargetNothingMovesAndNoInputIsRead) {
    // This undoes the target that rig() has just set, before the component starts.
    SmoothOrbitCam1* cam = rig(30, 10, [&](SmoothOrbitCam1& c) { c.target = {}; });
    SceneObject o = cam->object();
    o.setPosition({1, 2, 3});
    holdMouse(MouseButton::Left, true);
    moveMouse({20, 15}, 10);
    // With a target, the wheel moves the distance by half a unit a step, so these three steps
    // would take it from 5 to 3.5.
    in().addScroll(3);
    driver.step();
    EXPECT_EQ(o.position(), glm::vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(cam->velocityX, 0.0f);
    EXPECT_FLOAT_EQ(cam->distance, 5.0f);
}

TEST_F(OrbitCamera, TheInputModeIsChosenAtStartAndAutomaticMeansTouch) {
    struct Case {
        Input_ selection;
        bool touch;
    } cases[] = {{Input_::AUTOMATIC, true}, {Input_::MOUSE, false}, {Input_::TOUCH, true}};
    std::vector<SmoothOrbitCam1*> cams;
    // The three rigs live side by side and get the same input; the selection is their one
    // difference.
    for (const Case& c : cases) cams.push_back(rig(0, 10, [&](SmoothOrbitCam1& s) { s.InputSelection = c.selection; }));
    for (std::size_t i = 0; i < cams.size(); ++i) EXPECT_EQ(cams[i]->usesTouch(), cases[i].touch) << i;

    holdMouse(MouseButton::Left, true);
    moveMouse({30, 0}, 10);
    holdMouse(MouseButton::Left, false);
    // The finger test compares against the yaw taken after this wait. A mouse rig still turning
    // would look as if the finger had moved it.
    driver.runFor(10.0);  // the turn dies away
    std::vector<float> afterMouse;
    for (std::size_t i = 0; i < cams.size(); ++i) {
        afterMouse.push_back(cams[i]->yaw());
        EXPECT_EQ(cams[i]->yaw() != 0.0f, !cases[i].touch) << "a mouse drag turns only the mouse rig, " << i;
    }
    // Position and movement agree: the finger goes from x 640 to 910 in steps of 30.
    for (int f = 0; f < 10; ++f) touchFrame({{{640.0f + 30.0f * f, 360.0f}, {30.0f, 0.0f}}});
    liftFingers();
    for (std::size_t i = 0; i < cams.size(); ++i)
        EXPECT_EQ(std::abs(cams[i]->yaw() - afterMouse[i]) > 0.01f, cases[i].touch) << "a finger turns only the touch rigs, " << i;

    // CheckInput picks the mode again from the selection.
    cams[1]->InputSelection = Input_::TOUCH;
    cams[1]->CheckInput();
    EXPECT_TRUE(cams[1]->usesTouch());
}

TEST_F(OrbitCamera, MouseOrbitWantsTheOrbitKeyAndTheUiButTheWheelZoomsAnyTime) {
    installUi(engine);
    SmoothOrbitCam1* cam = rig(0, 10, [](SmoothOrbitCam1& c) { c.UiBlocksInteraction = true; });
    // This second rig gets the same mouse movement, which shows that the first one stands still
    // for want of the key and not for want of input.
    SmoothOrbitCam1* turning = rig(0, 10, [](SmoothOrbitCam1& c) { c.enableAutomaticOrbiting = true; });

    moveMouse({30, 0}, 10);
    EXPECT_FLOAT_EQ(cam->yaw(), 0.0f) << "no key held";
    EXPECT_GT(turning->yaw(), 1.0f) << "automatic orbiting turns without the key";

    in().setPointerOverWidget(true);
    holdMouse(MouseButton::Left, true);
    moveMouse({30, 0}, 10);
    EXPECT_FLOAT_EQ(cam->yaw(), 0.0f) << "the pointer is over the user interface";
    in().addScroll(2);  // two wheel steps towards the screen: in by 1
    driver.step();
    EXPECT_FLOAT_EQ(cam->distance, 4.0f) << "the wheel zooms over the user interface too";

    // The button has been down since before the pointer left the widget, so orbiting resumes
    // without a new press.
    in().setPointerOverWidget(false);
    moveMouse({30, 0}, 10);
    EXPECT_GT(cam->yaw(), 1.0f);
    in().addScroll(-1000);
    driver.step();
    EXPECT_FLOAT_EQ(cam->distance, 15.0f) << "out to distanceMax, no further";
}

TEST_F(OrbitCamera, PitchStaysInItsLimitsUnlessBothAreZero) {
    struct Case {
        float lo, hi;
        bool bounded;
    } cases[] = {{-20, 80, true}, {0, 0, false}};
    // A pair of zeros stands for no limits at all, not for a pitch fixed at 0.
    for (const Case& c : cases) {
        SmoothOrbitCam1* cam = rig(0, 10, [&](SmoothOrbitCam1& s) {
            s.yMinLimit = c.lo;
            s.yMaxLimit = c.hi;
        });
        holdMouse(MouseButton::Left, true);
        float lowest = 1e9f, highest = -1e9f;
        // Up for 40 frames, then down for 80: the second drag has to undo the first and go as far
        // again on the other side.
        for (auto [step, frames] : {std::pair{glm::vec2(0, 60), 40}, std::pair{glm::vec2(0, -60), 80}}) {
            for (int f = 0; f < frames; ++f) {
                // Moving one frame at a time lets the extremes be taken after each frame, so a
                // brief overshoot is caught as well as the final pitch.
                moveMouse(step, 1);
                lowest = std::min(lowest, cam->pitch());
                highest = std::max(highest, cam->pitch());
            }
        }
        holdMouse(MouseButton::Left, false);
        if (c.bounded) {
            EXPECT_FLOAT_EQ(lowest, -20.0f);
            EXPECT_FLOAT_EQ(highest, 80.0f);
        } else {
            EXPECT_LT(lowest, -90.0f);
            EXPECT_GT(highest, 90.0f);
        }
        // Hidden, this rig stays out of the next case.
        cam->object().hide();
    }
}

TEST_F(OrbitCamera, TheRigCirclesTheTargetAtTheSmoothedDistance) {
    target.setPosition({2, 1, 0});
    SmoothOrbitCam1* cam = rig(90, 0, [](SmoothOrbitCam1& c) {
        c.distance = 6;
        c.yOffset = 0.5f;
    });
    driver.step(5);
    // The rig stands 6 behind the target along its view, and yOffset raises it: x = 2 - 6 = -4, y
    // = 1 + 0.5 = 1.5, z = 0.
    glm::vec3 p = cam->object().position();
    EXPECT_NEAR(p.x, 2.0f - 6.0f, 1e-4f) << "yaw 90 faces +x, so the rig stands on the -x side";
    EXPECT_NEAR(p.y, 1.5f, 1e-4f);
    EXPECT_NEAR(p.z, 0.0f, 1e-4f);
}

TEST_F(OrbitCamera, WideningFingersZoomInToTheMinimumAndNarrowingOutToTheMaximum) {
    SmoothOrbitCam1* cam = rig(0, 10, [](SmoothOrbitCam1& c) {
        c.InputSelection = Input_::TOUCH;
        c.zoomSpeed = 10;
    });
    // The positions stay 280 apart and the movements alone tell of the pinch: 4 wider a frame.
    // That way 300 frames can run without the fingers leaving the screen or crossing.
    for (int f = 0; f < 300; ++f) touchFrame({{{500, 360}, {-2, 0}}, {{780, 360}, {2, 0}}});
    EXPECT_NEAR(cam->distance, 3.0f, 0.05f);
    // The distance closes in on the limit from outside, hence a tolerance above 3 but none below
    // it.
    EXPECT_GE(cam->distance, 3.0f);
    for (int f = 0; f < 300; ++f) touchFrame({{{500, 360}, {2, 0}}, {{780, 360}, {-2, 0}}});
    EXPECT_NEAR(cam->distance, 15.0f, 0.2f);
    EXPECT_LE(cam->distance, 15.0f);
    float held = cam->distance;
    for (int f = 0; f < 30; ++f) touchFrame({{{500, 360}, {0, 0}}, {{780, 360}, {0, 0}}});
    EXPECT_FLOAT_EQ(cam->distance, held) << "fingers that rest keep the distance";
}

TEST_F(OrbitCamera, ABlockedViewPullsTheRigInButNeverNearerThanTheMinimum) {
    struct Case {
        bool wall, pullIn;
        float expected;
    } cases[] = {{true, true, 3.0f}, {false, true, 10.0f}, {true, false, 10.0f}};
    for (const Case& c : cases) {
        // At yaw 0 the rig stands on the -z side, so a wall at z -2 cuts across its view. Without
        // a wall the handle stays empty, and alive() below skips the destroying.
        SceneObject w = c.wall ? wall({0, 0, -2}, {20, 20, 0.2f}) : SceneObject{};
        SmoothOrbitCam1* cam = rig(0, 0, [&](SmoothOrbitCam1& s) {
            s.distance = 10;
            s.NoObjectsBetween = c.pullIn;
        });
        float nearest = 1e9f;
        for (int f = 0; f < 600; ++f) {
            driver.step();
            // The smallest distance is kept over the whole run, because a pull-in that overshot
            // and came back would not show at the end.
            nearest = std::min(nearest, cam->distance);
        }
        EXPECT_NEAR(cam->distance, c.expected, 0.02f) << c.wall << c.pullIn;
        EXPECT_GE(nearest, 3.0f);
        cam->object().hide();
        // The wall must be gone before the next case, which expects a clear view and the full
        // distance of 10.
        if (w.alive()) engine.destroyNow(w);
    }
}

TEST_F(OrbitCamera, TheFloorStopsThePitchWhileTheRigIsCloseToTheGround) {
    // The box is 1 high and centred at -0.5, so the ground's surface is at y 0.
    wall({0, -0.5f, 0}, {200, 1, 200});
    target.setPosition({0, 1, 0});
    SmoothOrbitCam1* cam = rig(0, 30, [](SmoothOrbitCam1& c) {
        c.distance = 10;
        c.EnableGroundHovering = true;
        c.GroundHoverDistance = 5;
    });
    holdMouse(MouseButton::Left, true);
    // Leaving yOffset aside, the rig starts at 1 + 10 × sin 30° = 6, above the hover distance of
    // 5. A height of 5 is reached at a pitch of about 24 degrees; at -20 the rig would be at about
    // -2.4, under the floor.
    moveMouse({0, 4}, 60);  // up: the rig dips towards the ground
    float height = cam->object().position().y;
    EXPECT_GT(cam->pitch(), 15.0f) << "stopped at about 5 m up, not at the limit of -20";
    EXPECT_GT(height, 3.0f);
    EXPECT_LT(height, 5.0f);
    moveMouse({0, -40}, 60);  // down: up and away from the ground
    EXPECT_FLOAT_EQ(cam->pitch(), 80.0f);
    EXPECT_FLOAT_EQ(cam->yMinLimit, -20.0f) << "high above the ground the designer's limit is back";
}

TEST_F(OrbitCamera, PanningPastALimitBuildsUpWhatADragBackUnwindsFirst) {
    SmoothOrbitCam1* cam = rig(0, 10, [](SmoothOrbitCam1& c) {
        c.enablePanning = true;
        c.panKey = KeyCode::Mouse1;
        c.LimitPan = true;
        c.PanLimitsLeftRight = {-1, 1};
        c.PanLimitsUpDown = {-1, 1};
        c.smoothTime = 30;  // the pan object keeps up within a frame or two
    });
    SceneObject lens = cam->targetPanCam;
    ASSERT_TRUE(lens.alive()) << "the camera below the rig is what pans";
    holdMouse(MouseButton::Right, true);
    moveMouse({50, 0}, 20);  // 20 frames × 1 = 20 of pan, 10 m at distance 5, well past the limit
    // The pan total keeps growing past the limit; what is limited is the lens position, -1 here.
    EXPECT_NEAR(cam->velocityPanX, 20.0f, 1e-3f);
    EXPECT_FLOAT_EQ(lens.localPosition().x, -1.0f);
    // The total falls from 20 to 10, which is still 5 m of pan against a limit of 1, so the lens
    // does not leave the edge yet.
    moveMouse({-50, 0}, 10);  // half way back: still past the limit
    driver.step(3);
    EXPECT_FLOAT_EQ(lens.localPosition().x, -1.0f);
    moveMouse({-50, 0}, 10);
    // The extra frames let the smoothed lens catch up with a total that is back at 0.
    driver.step(10);
    EXPECT_NEAR(lens.localPosition().x, 0.0f, 1e-3f) << "back where the drag began";

    // ResetValues keeps the pan where it is.
    cam->ResetValues();
    EXPECT_NEAR(cam->velocityPanX, 0.0f, 1e-3f);
}

TEST_F(OrbitCamera, OneFingerWithThePrimaryButtonAsPanKeyOrbitsAndPansTogether) {
    SmoothOrbitCam1* cam = rig(0, 10, [](SmoothOrbitCam1& c) {
        c.InputSelection = Input_::TOUCH;
        c.enablePanning = true;
        c.panKey = KeyCode::Mouse0;
    });
    // With the primary button as pan key, one finger feeds both movements. A single frame is
    // enough, since the velocities are read and not the resulting pose.
    touchFrame({{{640, 360}, {20, 0}}});
    EXPECT_GT(cam->velocityX, 0.0f);
    EXPECT_GT(cam->velocityPanX, 0.0f);
}

}  // namespace
}  // namespace cl::test
