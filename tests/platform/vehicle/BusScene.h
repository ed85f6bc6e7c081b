/*
 * Sets up an engine with vehicles and physics, and builds the ground and buses that the driving
 * and traffic tests run on. A test creates the ground, then a bus, and advances time through the
 * driver, either directly or through hold, which first writes the shared vehicle input.
 */
#pragma once
// A flat test ground and a bus built as a bus template would be: body, hull, vehicle controller.

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleService.h"

namespace cl::test {

struct BusScene {
    // Must stay the first member: members are initialised in declaration order, and the services
    // and driver below are all built from it. The world lookup also comes after installVehicles,
    // as its result is dereferenced at once.
    Engine engine;
    VehicleService& vehicles = installVehicles(engine);
    PhysicsWorld& world = *findPhysics(engine);
    HeadlessDriver driver{engine};

    SceneObject ground(float size = 4000.0f) {
        SceneObject g = engine.createObject("Ground");
        // The box is 1 thick and centred at -0.5, so its top face lies at y = 0.
        g.setPosition({0, -0.5f, 0});
        g.addComponent<BoxCollider>()->size = {size, 1, size};
        return g;
    }

    SceneObject bus(const std::string& name = "Bus", glm::vec3 at = {0, 0.1f, 0}) {
        SceneObject b = engine.createObject(name);
        b.setPosition(at);
        b.addComponent<RigidBody>();
        SceneObject hull = engine.createObject("Hull", b);
        auto* box = hull.addComponent<BoxCollider>();
        // Centre 1.9 and height 3.2 put the hull between 0.3 and 3.5 above the bus's origin, clear
        // of the ground.
        box->center = {0, 1.9f, 0};
        box->size = {2.55f, 3.2f, 12.0f};
        b.addComponent<VehicleController>();
        return b;
    }

    static VehicleController& controller(SceneObject b) { return *b.getComponent<VehicleController>(); }

    // Drive with the on-screen values for `seconds`.
    void hold(float throttle, float brake, float steer, double seconds) {
        // The values stay set after the time has run, so later frames keep driving with them until
        // they are changed.
        vehicles.input().throttle = throttle;
        vehicles.input().brake = brake;
        vehicles.input().steer = steer;
        driver.runFor(seconds);
    }
};

}  // namespace cl::test
