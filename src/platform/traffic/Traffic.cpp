/*
 * Moves cars along waypoint paths and tops up the cars on each path. A spawner copies its template
 * at waypoint 0 and hands the copy the lane and waypoint 1. From then on the car steers itself
 * each fixed step: it reads the lane one waypoint at a time, picks a speed from ray hits ahead,
 * then turns and moves. Lanes and cars are looked up again on each update, so either may vanish
 * between steps.
 */
#include "platform/traffic/Traffic.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"

namespace cl {

namespace {
// Turns local +Z onto dir, the axis cars drive along. A zero dir cannot be normalised, so callers
// check its length first.
glm::quat facing(glm::vec3 dir) { return glm::quatLookAtLH(glm::normalize(dir), glm::vec3(0, 1, 0)); }
}  // namespace

std::vector<glm::vec3> TrafficLane::waypoints() const {
    std::vector<glm::vec3> out;
    SceneObject self = object();
    if (self.childCount() > 0) {
        for (SceneObject c : self.children()) out.push_back(c.position());
        return out;
    }
    glm::mat4 m = self.localToWorld();
    for (glm::vec3 p : points) out.push_back(glm::vec3(m * glm::vec4(p, 1.0f)));
    return out;
}

int TrafficLane::waypointCount() const {
    SceneObject self = object();
    // Must choose between children and points just as waypoint() does, or an index valid here
    // would be out of range there.
    return self.childCount() > 0 ? self.childCount() : static_cast<int>(points.size());
}

glm::vec3 TrafficLane::waypoint(int i) const {
    SceneObject self = object();
    if (self.childCount() > 0) return self.child(i).position();
    return glm::vec3(self.localToWorld() * glm::vec4(points[static_cast<std::size_t>(i)], 1.0f));
}

// --- TrafficCar -------------------------------------------------------------------------------------

void TrafficCar::awake() { object().setTag("TrafficCar"); }

void TrafficCar::fixedUpdate() {
    float dt = time().fixedDeltaTime;
    auto* l = lane.alive() ? lane.getComponent<TrafficLane>() : nullptr;
    if (!l) {
        speed = 0.0f;
        return;
    }
    const int n = l->waypointCount();
    if (n < 2) {
        speed = 0.0f;
        return;
    }
    // The lane may have lost waypoints since the last step: 7 on a lane of 4 becomes 3.
    if (waypoint < 0 || waypoint >= n) waypoint = std::clamp(waypoint, 0, n - 1);

    SceneObject self = object();
    glm::vec3 pos = self.position();
    glm::vec3 to = l->waypoint(waypoint) - pos;
    to.y = 0.0f;
    // The arrival radius grows to two steps of travel so a fast car cannot jump past a waypoint:
    // 20 m/s at 0.02 s gives 0.8 m, while 8 m/s keeps the 0.5 m floor.
    if (glm::length(to) < std::max(0.5f, speed * dt * 2.0f)) {
        if (waypoint + 1 < n) {
            ++waypoint;
        } else if (l->loop) {
            waypoint = 0;
        } else {
            finished_ = true;
        }
        // Aim again at once, so this step already steers for the new waypoint.
        to = l->waypoint(waypoint) - pos;
        to.y = 0.0f;
    }

    // Ease off for what is ahead, to a standstill at stopGap.
    float want = finished_ ? 0.0f : cruiseSpeed;
    if (PhysicsWorld* world = findPhysics(engine())) {
        glm::vec3 fwd = self.forward();
        glm::vec3 side = glm::normalize(glm::cross(glm::vec3(0, 1, 0), fwd)) * halfWidth;
        glm::vec3 from = pos + fwd * frontOffset + glm::vec3(0, sensorHeight, 0);
        // A single ray down the middle misses the corner of whatever stands half in the lane.
        const glm::vec3 starts[] = {from, from + side, from - side};
        // No hit yields a distance just beyond lookAhead, which skips the easing below.
        float nearest = world->nearestRayHit(starts, fwd, lookAhead, {.ignoreBody = self}).value_or(lookAhead + 1.0f);
        if (nearest <= lookAhead) {
            float room = std::max(1e-3f, lookAhead - stopGap);
            // With the defaults room is 11 m, so a hit at 8.5 m gives t = 0.5 and halves the
            // wanted speed to 4 m/s; below 3.44 m it is zero.
            float t = (nearest - stopGap) / room;
            want *= t < 0.04f ? 0.0f : std::min(t, 1.0f);  // a dead band, or it creeps for ever
        }
    }
    speed = want > speed ? std::min(want, speed + acceleration * dt) : std::max(want, speed - braking * dt);

    glm::quat rot = self.rotation();
    // The blend is capped at 1 so a long step cannot turn past the target. The car then moves
    // along its own heading, not straight at the waypoint, which rounds corners.
    if (glm::length(to) > 1e-3f) rot = glm::slerp(rot, facing(to), std::min(1.0f, turnRate * dt));
    self.setPose(pos + (rot * glm::vec3(0, 0, 1)) * speed * dt, rot);
}

// --- TrafficSpawner ---------------------------------------------------------------------------------

int TrafficSpawner::liveCars() const {
    // Cars destroyed since the last update are still in the list, so its size could be too high.
    return static_cast<int>(std::count_if(cars_.begin(), cars_.end(), [](SceneObject c) { return c.alive(); }));
}

void TrafficSpawner::update() {
    // Dropping dead cars first frees their places under maxCars and keeps the clearance check to
    // live ones.
    std::erase_if(cars_, [](SceneObject c) { return !c.alive(); });
    sinceSpawn_ += time().deltaTime;
    // The timer keeps running while spawning is blocked, so a car appears on the first update that
    // allows it.
    if (static_cast<int>(cars_.size()) >= maxCars || sinceSpawn_ < spawnInterval) return;
    auto* l = lane.alive() ? lane.getComponent<TrafficLane>() : nullptr;
    if (!l || !carTemplate.alive()) return;
    if (l->waypointCount() < 2) return;
    const glm::vec3 start = l->waypoint(0);
    for (SceneObject c : cars_)
        if (glm::length(c.position() - start) < clearance) return;  // the start is taken
    glm::vec3 dir = l->waypoint(1) - start;
    dir.y = 0.0f;
    // The first two waypoints coincide when seen from above, so there is no direction to face.
    if (glm::length(dir) < 1e-3f) dir = glm::vec3(0, 0, 1);
    SceneObject car = engine().instantiate(carTemplate, start, facing(dir));
    car.show();
    if (auto* tc = car.getComponent<TrafficCar>()) {
        tc->lane = lane;
        tc->waypoint = 1;
    } else {
        log::warn(str("TrafficSpawner on '", object().name(), "': the car template has no TrafficCar"));
    }
    // A copy without a TrafficCar is counted too, so maxCars still limits it.
    cars_.push_back(car);
    sinceSpawn_ = 0.0f;
}

void registerTrafficTypes(TypeRegistry& r) {
    r.add<TrafficLane>("TrafficLane").field("points", &TrafficLane::points).field("loop", &TrafficLane::loop);
    r.add<TrafficCar>("TrafficCar")
        .field("lane", &TrafficCar::lane)
        .field("cruiseSpeed", &TrafficCar::cruiseSpeed)
        .field("acceleration", &TrafficCar::acceleration)
        .field("braking", &TrafficCar::braking)
        .field("lookAhead", &TrafficCar::lookAhead)
        .field("stopGap", &TrafficCar::stopGap)
        .field("frontOffset", &TrafficCar::frontOffset)
        .field("sensorHeight", &TrafficCar::sensorHeight)
        .field("halfWidth", &TrafficCar::halfWidth)
        .field("turnRate", &TrafficCar::turnRate)
        .field("waypoint", &TrafficCar::waypoint);
    r.add<TrafficSpawner>("TrafficSpawner")
        .field("lane", &TrafficSpawner::lane)
        .field("carTemplate", &TrafficSpawner::carTemplate)
        .field("maxCars", &TrafficSpawner::maxCars)
        .field("spawnInterval", &TrafficSpawner::spawnInterval)
        .field("clearance", &TrafficSpawner::clearance);
}

}  // namespace cl
