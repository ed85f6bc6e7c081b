#include "level/AssistedDriving.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>

#include "level/GamePlayScript_.h"
#include "level/ParkingBay.h"
#include "level/charcterAssignation.h"
#include "platform/core/Engine.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/VehicleController.h"
#include "services/GameSettings.h"

namespace cl {

namespace {

// The speed from which a steady deceleration `decel` comes down to `floor` in `distance` metres.
float approachSpeed(float distance, float decel, float floor) {
    return std::sqrt(floor * floor + 2.0f * decel * std::max(0.0f, distance));
}

glm::vec3 flat(glm::vec3 v) { return {v.x, 0.0f, v.z}; }

// A stop's trigger while the stop is still to come: shown, awake (it sleeps once the bus has
// been in it).
BoxCollider* waitingTrigger(const SceneObject& stop) {
    if (!stop.alive() || !stop.shownInHierarchy()) return nullptr;
    auto* box = stop.getComponent<BoxCollider>();
    return box && box->enabled() ? box : nullptr;
}

}  // namespace

AssistedDriving::AssistedDriving(Engine& engine, AssistTuning tuning) : engine_(engine), t_(tuning) {}

void AssistedDriving::findLevel(GamePlayScript_* level) {
    if (level == level_) return;
    level_ = level;
    stops_.clear();
    bay_ = {};
    if (!level) return;
    const GamePlayScript_::Levels* entry = level->levelEntry(level->LevelIndex);
    SceneObject root = entry ? entry->PlayerStartPoint.parent() : SceneObject{};
    if (!root.alive()) return;
    std::function<void(SceneObject)> collect = [&](SceneObject o) {
        if (o.getComponent<charcterAssignation>()) stops_.push_back(o);
        if (!bay_.alive() && o.getComponent<ParkingBay>()) bay_ = o;
        for (SceneObject c : o.children()) collect(c);
    };
    collect(root);
}

float AssistedDriving::forStops(VehicleController& vehicle, float cruise) {
    SceneObject bus = vehicle.object();
    glm::vec3 fwd = glm::normalize(flat(bus.forward()) + glm::vec3(0.0f, 0.0f, 1e-6f));
    glm::vec3 front = bus.position() + fwd * t_.frontReach;
    float best = cruise;
    for (const SceneObject& s : stops_) {
        BoxCollider* box = waitingTrigger(s);
        if (!box) continue;
        glm::vec3 centre = s.position() + s.rotation() * box->center;
        glm::vec3 d = flat(centre - front);
        float along = glm::dot(d, fwd);
        float across = glm::length(d - fwd * along);
        // How far the trigger's near face lies before its centre, seen along the bus.
        glm::vec3 half = glm::abs(box->size * s.localScale()) * 0.5f;
        float depth = std::abs(glm::dot(fwd, s.right())) * half.x + std::abs(glm::dot(fwd, s.forward())) * half.z;
        // Ahead, near the way the bus points.
        if (along < -depth || across > 10.0f + 0.15f * std::max(0.0f, along)) continue;
        float v = approachSpeed(along - depth, t_.stopDecel, t_.creep);
        if (v < best) {
            best = v;
            reason_ = Reason::Stop;
        }
    }
    if (bay_.alive() && bay_.shownInHierarchy()) {
        // A parking bay: roll up slowly and stand still with the bus's centre on the bay's.
        glm::vec3 d = flat(bay_.position() - bus.position());
        float along = glm::dot(d, fwd);
        float v = along < 0.5f ? 0.0f : std::min(approachSpeed(along, 0.6f, 0.0f), approachSpeed(along - 25.0f, t_.stopDecel, t_.creep));
        if (glm::length(d) < 40.0f && v < best) {
            best = v;
            reason_ = Reason::Bay;
        }
    }
    return best;
}

float AssistedDriving::forObstacle(VehicleController& vehicle, float speed, float cruise) {
    obstacle_ = {};
    auto* physics = engine_.services().find<PhysicsWorld>();
    if (!physics) return cruise;
    SceneObject bus = vehicle.object();
    glm::vec3 fwd = glm::normalize(flat(bus.forward()) + glm::vec3(0.0f, 0.0f, 1e-6f));
    float reach = std::max(speed, cruise) * std::max(speed, cruise) / (2.0f * t_.obstacleDecel) + t_.gap + 6.0f;
    // Along the chord of the arc the wheels are turned on, not straight into the outside of a bend.
    float curvature = std::tan(glm::radians(vehicle.steerAngle())) / t_.wheelbase;
    float turn = 0.5f * reach * curvature;  // radians, positive to the right
    glm::vec3 right(fwd.z, 0.0f, -fwd.x);
    glm::vec3 dir = fwd * std::cos(turn) + right * std::sin(turn);
    glm::vec3 from = bus.position() + glm::vec3(0.0f, t_.castHeight, 0.0f) + fwd * (t_.frontReach - t_.castRadius - 0.2f);
    QueryFilter filter;
    filter.ignoreBody = bus;
    auto hit = physics->sphereCast(from, t_.castRadius, dir, reach, filter);
    // The ground rising ahead is no obstacle.
    if (!hit || hit->normal.y > 0.6f) return cruise;
    obstacle_ = hit->object;
    float free = hit->distance - t_.gap;
    float v = free <= 0.0f ? 0.0f : std::min(cruise, approachSpeed(free, t_.obstacleDecel, 0.0f));
    if (v < cruise) reason_ = Reason::Obstacle;
    return v;
}

void AssistedDriving::assist(VehicleController& vehicle, VehicleInput& in, float dt) {
    (void)dt;
    if (!settings::assistedDriving(engine_)) return;
    findLevel(GamePlayScript_::instance(engine_).get());
    // The player's own pedals, a standstill engine, a held bus and reversing are the player's.
    if (in.throttle > 0.05f || in.brake > 0.05f || in.handbrake || !vehicle.isEngineRunning() || vehicle.gear() < 0) return;
    if (auto* rb = vehicle.object().getComponent<RigidBody>(); rb && rb->kinematic()) return;

    float speed = std::max(0.0f, vehicle.speedKmh() / 3.6f);
    reason_ = Reason::Cruise;
    float target = t_.cruise * (1.0f - t_.turnSlowdown * std::min(1.0f, std::abs(vehicle.steerInput())));
    if (target < t_.cruise) reason_ = Reason::Turn;
    target = std::min(target, forStops(vehicle, target));
    target = std::min(target, forObstacle(vehicle, speed, target));
    target_ = target;

    if (target <= 0.05f) {
        // Braking at a standstill would select reverse: the handbrake holds the bus instead.
        if (speed > 0.6f) in.brake = 1.0f;
        else in.handbrake = true;
        return;
    }
    float err = target - speed;
    if (err > 0.2f) in.throttle = std::clamp(0.3f + 0.35f * err, 0.0f, 1.0f);
    else if (err < -0.6f && speed > 0.6f) in.brake = std::clamp(0.25f * -err, 0.1f, 1.0f);
    else if (err > -0.2f) in.throttle = 0.2f;  // about what holds the speed on the level
}

void installAssistedDriving(Engine& engine) {
    if (VehicleService* v = findVehicles(engine)) v->setPedalAssist(std::make_shared<AssistedDriving>(engine));
}

}  // namespace cl
