// One physics step of a city scene: the bus, 20 traffic cars, 40 static colliders, 30 triggers.
// The bus drives a circle on the ground, clear of the streets so that traffic never blocks it;
// each benchmark checks that it is still on the ground and moving at the end, so that no figure
// times a bus in free fall. Beside our step, the same world stepped by Bullet alone: what our
// layer adds is the difference.
#include <benchmark/benchmark.h>

#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "platform/core/Engine.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/traffic/Traffic.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleService.h"

namespace cl {
namespace {

struct City {
    Engine engine;
    VehicleService& vehicles = installVehicles(engine);
    PhysicsWorld& world = *findPhysics(engine);
    HeadlessDriver driver{engine};
    SceneObject bus;

    City() {
        log::setEcho(false);
        SceneObject ground = engine.createObject("Ground");
        ground.setPosition({0, -0.5f, 0});
        ground.addComponent<BoxCollider>()->size = {1000, 1, 1000};
        // 39 more static colliders: buildings and kerbs along the streets.
        for (int i = 0; i < 39; ++i) {
            SceneObject b = engine.createObject("Building");
            b.setPosition({(i % 2 ? 20.0f : -20.0f), 5, -200.0f + i * 10.0f});
            b.addComponent<BoxCollider>()->size = {10, 10, 8};
        }
        // 30 triggers: stops, camera zones, removers along the bus's road.
        for (int i = 0; i < 30; ++i) {
            SceneObject t = engine.createObject("Zone");
            t.setPosition({0, 1.5f, -150.0f + i * 12.0f});
            auto* c = t.addComponent<BoxCollider>();
            c->isTrigger = true;
            c->size = {8, 3, 4};
        }
        // Two lanes of ten cars each, beside the bus's road.
        for (int l = 0; l < 2; ++l) {
            SceneObject lane = engine.createObject("Lane");
            float x = l ? 8.0f : -8.0f;
            for (int p = 0; p < 3; ++p) engine.createObject("P", lane).setPosition({x, 0, -200.0f + p * 200.0f});
            auto* tl = lane.addComponent<TrafficLane>();
            tl->loop = true;
            for (int i = 0; i < 10; ++i) {
                SceneObject c = engine.createObject("Car");
                c.setPosition({x, 0, -190.0f + i * 15.0f});
                c.addComponent<RigidBody>()->isKinematic = true;
                auto* box = c.addComponent<BoxCollider>();
                box->center = {0, 0.8f, 0};
                box->size = {1.8f, 1.4f, 4.2f};
                auto* tc = c.addComponent<TrafficCar>();
                tc->lane = lane;
                tc->waypoint = 1;
            }
        }
        bus = engine.createObject("Bus");
        bus.setPosition({150, 0.1f, 150});
        bus.addComponent<RigidBody>();
        SceneObject hull = engine.createObject("Hull", bus);
        auto* box = hull.addComponent<BoxCollider>();
        box->center = {0, 1.9f, 0};
        box->size = {2.55f, 3.2f, 12.0f};
        SceneObject volume = engine.createObject("Volume", bus);
        auto* v = volume.addComponent<BoxCollider>();
        v->isTrigger = true;
        v->center = {0, 1.9f, 0};
        v->size = {2.7f, 3.3f, 12.2f};
        bus.addComponent<VehicleController>()->startEngine();
        // A wide circle at a steady speed, well inside the ground.
        vehicles.input().throttle = 0.35f;
        vehicles.input().steer = 0.5f;
        driver.runFor(3.0);
    }

    // Where Bullet has the bus's body: right after a raw step our copy of the pose is stale.
    glm::vec3 busPosition() {
        const btVector3& p = world.nativeBody(*bus.getComponent<RigidBody>())->getWorldTransform().getOrigin();
        return {p.x(), p.y(), p.z()};
    }
    float busSpeed() {
        return world.nativeBody(*bus.getComponent<RigidBody>())->getLinearVelocity().length();
    }
    // A bus on its wheels on the ground, moving: anything else is a benchmark of something else.
    bool onTheGround(benchmark::State& state) {
        glm::vec3 p = busPosition();
        state.counters["busY"] = p.y;
        state.counters["busSpeed"] = busSpeed();
        if (!(std::abs(p.y) < 1.5f) || std::abs(p.x) > 480.0f || std::abs(p.z) > 480.0f) {
            state.SkipWithError("the bus left the ground");
            return false;
        }
        state.counters["busX"] = p.x;
        state.counters["busZ"] = p.z;
        if (busSpeed() < 1.0f) {
            state.SkipWithError(str("the bus stopped at ", p.x, ", ", p.y, ", ", p.z).c_str());
            return false;
        }
        return true;
    }
};

// The physics world's step alone (syncing poses, Bullet, writing back, trigger contacts).
void BM_PhysicsStep(benchmark::State& state) {
    City city;
    for (auto _ : state) city.world.step(1.0f / 60.0f);
    if (!city.onTheGround(state)) return;
    state.counters["bodies"] = city.world.stats().bodies;
    state.counters["triggers"] = city.world.stats().triggers;
    state.counters["statics"] = city.world.stats().staticColliders;
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

// The reference: the same world, one Bullet step and nothing of ours around it.
void BM_PhysicsStepRawBullet(benchmark::State& state) {
    City city;
    btDiscreteDynamicsWorld& raw = city.world.nativeWorld();
    for (auto _ : state) raw.stepSimulation(1.0f / 60.0f, 0, 1.0f / 60.0f);
    city.onTheGround(state);
}
BENCHMARK(BM_PhysicsStepRawBullet)->Unit(benchmark::kMicrosecond);

// A whole headless frame: the bus controller, 20 traffic cars with their look-ahead rays, the step.
void BM_FrameWithTraffic(benchmark::State& state) {
    City city;
    for (auto _ : state) city.engine.frame(1.0f / 60.0f);
    city.onTheGround(state);
}
BENCHMARK(BM_FrameWithTraffic)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cl
