/*
 * Trigger events choose which bus is watched, and update judges its position, heading and speed
 * and runs the hold timer. A frame that fails the check sets the timer back to zero, so the hold
 * has to be unbroken. Once it is long enough, parked_ latches: later enters and updates return at
 * once, and onParked is not invoked again.
 */
#include "level/ParkingBay.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "level/GamePlayScript_.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/graphics/Mesh.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/VehicleController.h"

namespace cl {

namespace {

// Drops the height; the y of the result is the world z.
glm::vec2 ground(glm::vec3 v) { return {v.x, v.z}; }

}  // namespace

void ParkingBay::start() { showReady(false); }

// The level's bus when there is a level controller, else anything that drives.
bool ParkingBay::isBus(SceneObject o) const {
    if (!o.alive()) return false;
    // A level controller whose ActiveVehicle is not alive falls through to the component test as
    // well.
    if (GamePlayScript_* gp = GamePlayScript_::instance(engine()).get(); gp && gp->ActiveVehicle.alive())
        return o == gp->ActiveVehicle;
    return o.getComponent<VehicleController>() != nullptr;
}

void ParkingBay::onTriggerEnter(SceneObject other) {
    if (parked_ || !isBus(other)) return;
    bus_ = other;
    held_ = 0.0f;
}

void ParkingBay::onTriggerExit(SceneObject other) {
    // This still runs after parking: the indicator goes back to idle while parked_ stays set.
    if (!(other == bus_)) return;
    bus_ = {};
    held_ = 0.0f;
    aligned_ = false;
    showReady(false);
}

bool ParkingBay::check(SceneObject bus) {
    float off = glm::length(ground(bus.position()) - ground(object().position()));
    // Negated so that a NaN distance fails too; the angle and speed tests have the same form.
    if (!(off <= maxDistance)) {
        reason_ = str("off the bay's centre by ", off, " m");
        return false;
    }
    // Facing the bay's forward, not just lying along it: the signed angle must be small.
    glm::vec2 want = ground(object().forward());
    glm::vec2 have = ground(bus.forward());
    // A forward that points almost straight up or down has no heading on the ground. atan2 of two
    // zeros gives 0, which would pass as perfectly aligned.
    if (glm::length(want) < 1e-4f || glm::length(have) < 1e-4f) {
        reason_ = "the bus or the bay is not level";
        return false;
    }
    // Cross and dot product give an angle from -180 to 180 without normalising. With want (0, 1)
    // and have (0.1, 1) it is atan2(-0.1, 1), about -5.7 degrees, inside the default 10; a bus
    // facing backwards gives 180 and fails.
    float angle = glm::degrees(std::atan2(want.x * have.y - want.y * have.x, glm::dot(want, have)));
    if (!(std::fabs(angle) <= maxAngle)) {
        reason_ = str("turned ", angle, " degrees from the bay");
        return false;
    }
    // Speed over the ground: a body resting on it still reads one step of gravity downwards.
    float kmh = 0.0f;
    if (auto* body = bus.getComponent<RigidBody>())
        kmh = glm::length(ground(body->velocity())) * 3.6f;
    else if (auto* vc = bus.getComponent<VehicleController>())
        kmh = std::fabs(vc->speedKmh());
    // The comparison is strict, so a maxSpeed of 0 would refuse even a bus at rest.
    if (!(kmh < maxSpeed)) {
        reason_ = str("still moving at ", kmh, " km/h");
        return false;
    }
    reason_.clear();
    return true;
}

void ParkingBay::update() {
    if (parked_) return;
    if (!bus_.alive()) {
        // The bus went without an exit (destroyed, or its collider switched off).
        bus_ = {};
        aligned_ = false;
        held_ = 0.0f;
        showReady(false);
        return;
    }
    aligned_ = check(bus_);
    showReady(aligned_);
    if (!aligned_) {
        held_ = 0.0f;
        return;
    }
    held_ += engine().time().deltaTime;
    if (held_ < holdSeconds) return;
    // Set before the event runs, so a handler that asks parked() gets true.
    parked_ = true;
    log::info(str("ParkingBay: bus parked in ", object().path()));
    onParked.invoke();
}

void ParkingBay::showReady(bool ready) {
    // Only a change reaches the mesh, which lets update call this every frame.
    if (ready == shownReady_) return;
    shownReady_ = ready;
    if (!indicator.alive()) return;
    if (auto* mesh = indicator.getComponent<Mesh>()) mesh->setColor(ready ? readyColor : idleColor);
}

void registerParkingBayTypes(TypeRegistry& r) {
    r.add<ParkingBay>("ParkingBay")
        .field("maxDistance", &ParkingBay::maxDistance)
        .field("maxAngle", &ParkingBay::maxAngle)
        .field("maxSpeed", &ParkingBay::maxSpeed)
        .field("holdSeconds", &ParkingBay::holdSeconds)
        .field("onParked", &ParkingBay::onParked)
        .field("indicator", &ParkingBay::indicator)
        .field("idleColor", &ParkingBay::idleColor)
        .field("readyColor", &ParkingBay::readyColor);
}

}  // namespace cl
