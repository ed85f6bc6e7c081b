// The camera brain follows the live virtual camera by priority and blends between them.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/camerarig/VirtualCamera.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessDriver.h"

namespace cl {
namespace {

// A real camera mounted on another object, with a brain that blends over 1 s. Frames last 0.1 s,
// so a blend takes ten steps. The members build on one another in the order written: engine,
// driver, mount, camera, brain.
struct Brain : ::testing::Test {
    Engine engine;
    HeadlessDriver driver{engine, 0.1f};
    SceneObject mount = engine.createObject("Mount");  // what carries the real camera, a driving rig say
    SceneObject camera = engine.createObject("Camera", mount);
    CameraBrain* brain = camera.addComponent<CameraBrain>();

    Brain() {
        camera.setLocalPosition({0, 1, 0});
        brain->blendTime = 1.0f;
    }
    VirtualCamera* vcam(const char* name, glm::vec3 at, int priority) {
        SceneObject o = engine.createObject(name);
        o.setPosition(at);
        auto* v = o.addComponent<VirtualCamera>();
        v->priority = priority;
        return v;
    }
};

TEST_F(Brain, TheHighestPriorityWinsAndTheNewestShownBreaksATie) {
    VirtualCamera* low = vcam("Low", {10, 0, 0}, 5);
    VirtualCamera* high = vcam("High", {20, 0, 0}, 9);
    driver.step();
    EXPECT_EQ(liveVirtualCamera(engine), high);
    high->object().hide();
    // Asked straight after hiding, with no frame in between: the answer follows the shown and
    // enabled state at once.
    EXPECT_EQ(liveVirtualCamera(engine), low);
    VirtualCamera* tie = vcam("Tie", {30, 0, 0}, 5);
    EXPECT_EQ(liveVirtualCamera(engine), tie);
    low->setEnabled(false);
    low->setEnabled(true);
    EXPECT_EQ(liveVirtualCamera(engine), low) << "enabled again, it is the newest of the two";
    engine.destroyNow(low->object());
    EXPECT_EQ(liveVirtualCamera(engine), tie);
}

TEST_F(Brain, ANewlyLiveCameraIsReachedOverTheBlendTimeAndLettingGoBlendsHome) {
    driver.step();
    EXPECT_EQ(camera.position(), glm::vec3(0, 1, 0)) << "with no virtual camera the camera is its own";

    VirtualCamera* look = vcam("Look", {10, 1, 0}, 10);
    look->object().setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    std::vector<float> xs;
    for (int f = 0; f < 10; ++f) {
        driver.step();
        xs.push_back(camera.position().x);
    }
    for (std::size_t i = 1; i < xs.size(); ++i) EXPECT_GT(xs[i], xs[i - 1]) << "eases on every frame";
    EXPECT_GT(xs[0], 0.0f);
    // At the fifth of ten frames an eased blend is about halfway, so it has to be below 6 of the
    // 10 units.
    EXPECT_LT(xs[4], 6.0f);
    EXPECT_NEAR(xs[9], 10.0f, 1e-4f) << "there after the blend time";
    // A quaternion and its negative are the same turn, so the dot product may be 1 or -1; its size
    // is what counts.
    EXPECT_NEAR(std::abs(glm::dot(camera.rotation(), look->object().rotation())), 1.0f, 1e-5f);

    look->object().setPosition({12, 1, 0});
    driver.step();
    EXPECT_NEAR(camera.position().x, 12.0f, 1e-4f) << "then it follows the live camera";

    mount.setPosition({0, 0, 5});  // the driving rig moved meanwhile
    look->setEnabled(false);
    // Half the blend home. The camera must be well away from both ends, 12 and 0, which rules out
    // a cut.
    driver.step(5);
    float midway = camera.position().x;
    EXPECT_GT(midway, 0.5f);
    EXPECT_LT(midway, 11.5f);
    driver.step(5);
    EXPECT_EQ(camera.localPosition(), glm::vec3(0, 1, 0)) << "home on its mount again";
    // Home is a place on the mount, not a remembered point in the world: the mount's move to z = 5
    // is carried along.
    EXPECT_EQ(camera.position(), glm::vec3(0, 1, 5));

    camera.setLocalPosition({0.2f, 1, 0});  // a shake on the camera: the brain leaves it be
    driver.step();
    EXPECT_EQ(camera.localPosition(), glm::vec3(0.2f, 1, 0));
}

TEST_F(Brain, ABlendTimeOfZeroCuts) {
    brain->blendTime = 0.0f;
    driver.step();
    vcam("Look", {7, 2, 0}, 10);
    // One frame is enough to arrive, and exactly so, which is why no tolerance is needed.
    driver.step();
    EXPECT_EQ(camera.position(), glm::vec3(7, 2, 0));
}

}  // namespace
}  // namespace cl
