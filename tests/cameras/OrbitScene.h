#pragma once
// A headless engine with physics, a target and a camera rig: the fixture of the camera tests.

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/core/Input.h"
#include "platform/graphics/Camera.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/PhysicsWorld.h"

namespace cl::test {

struct CameraScene : ::testing::Test {
    Engine engine;
    PhysicsWorld& world = installPhysics(engine);
    HeadlessDriver driver{engine};
    SceneObject target = engine.createObject("Target");
    glm::vec2 mouse{640.0f, 360.0f};

    CameraScene() { engine.input().setMousePosition(mouse); }

    Input& in() { return engine.input(); }

    SceneObject wall(glm::vec3 pos, glm::vec3 size) {
        SceneObject o = engine.createObject("Wall");
        o.setPosition(pos);
        o.addComponent<BoxCollider>()->size = size;
        return o;
    }

    // The mouse moves by `step` pixels each frame for `frames` frames.
    void moveMouse(glm::vec2 step, int frames) {
        for (int i = 0; i < frames; ++i) {
            mouse += step;
            in().setMousePosition(mouse);
            driver.step();
        }
    }

    // One frame with these fingers down, each moved by its delta since the last frame.
    void touchFrame(std::vector<std::pair<glm::vec2, glm::vec2>> fingers) {
        std::vector<Touch> ts;
        int id = 0;
        for (auto [pos, delta] : fingers)
            ts.push_back(Touch{id++, pos, delta, driver.frameSeconds(), TouchPhase::Moved});
        in().setTouches(ts);
        driver.step();
    }
    void liftFingers() {
        in().setTouches({});
        driver.step();
    }
};

}  // namespace cl::test
