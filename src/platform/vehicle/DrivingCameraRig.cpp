/*
 * Moves a camera along with a vehicle and passes on-screen controls to the vehicle service.
 * wanted() works out the goal pose; snap() takes it at once, while lateUpdate() eases towards it
 * unless the view is a driver's. The rig is registered with the service from awake() to
 * onDestroy(). VehicleControls looks the service up at every call and keeps no vehicle of its own.
 */
#include "platform/vehicle/DrivingCameraRig.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleService.h"

namespace cl {

SceneObject DrivingCameraRig::followed() const {
    // A living `target` wins over the player's vehicle. With neither, the result is empty,
    // wanted() returns false and the camera stays where it is.
    if (target.alive()) return target;
    if (VehicleService* s = findVehicles(engine()))
        if (VehicleController* v = s->playerVehicle()) return v->object();
    return {};
}

bool DrivingCameraRig::wanted(glm::vec3& pos, glm::quat& rot) const {
    SceneObject t = followed();
    if (!t.alive()) return false;
    glm::vec3 up(0, 1, 0);
    glm::vec3 f = t.forward();
    // Only the heading is kept, so the camera does not pitch with the bus on a slope. A target
    // pointing straight up or down has none, and +z stands in.
    f.y = 0.0f;
    f = glm::length(f) > 1e-3f ? glm::normalize(f) : glm::vec3(0, 0, 1);
    glm::vec3 tp = t.position();
    pos = tp - f * thirdPersonDistance + up * thirdPersonHeight;
    // A negative distance puts the camera ahead of the target's centre (a driver's view): it
    // then looks ahead of itself, not back at the centre, and rides without easing.
    glm::vec3 from = tp + f * std::max(0.0f, -thirdPersonDistance);
    // With the default distances this is 20 ahead and 2.5 down: 16 + 4 along f, and 1.5 - 4 in
    // height.
    glm::vec3 look = from + up * lookHeight + f * lookAhead - pos;
    if (glm::length(look) < 1e-3f) look = f;
    rot = glm::quatLookAtLH(glm::normalize(look), up);  // +z forward, as the engine's objects
    return true;
}

void DrivingCameraRig::snap() {
    glm::vec3 p;
    glm::quat q;
    if (wanted(p, q)) object().setPose(p, q);
}

void DrivingCameraRig::awake() {
    if (VehicleService* s = findVehicles(engine())) s->registerRig(this);
    else log::warn(str("DrivingCameraRig on '", object().name(), "': the engine has no vehicle service"));
}

void DrivingCameraRig::start() { snap(); }

void DrivingCameraRig::onDestroy() {
    if (VehicleService* s = findVehicles(engine())) s->unregisterRig(this);
}

void DrivingCameraRig::lateUpdate() {
    glm::vec3 p;
    glm::quat q;
    if (!wanted(p, q)) return;
    // A driver's view rides with the bus: eased, it would trail into the body at speed.
    if (thirdPersonDistance < 0.0f) {
        object().setPose(p, q);
        return;
    }
    float dt = time().deltaTime;
    // The exponential makes the easing independent of frame rate: at 6 per second and 1/60 s, a is
    // about 0.095, and two half steps close the same gap as one whole step.
    float a = 1.0f - std::exp(-std::max(0.0f, positionSmoothing) * dt);
    float b = 1.0f - std::exp(-std::max(0.0f, rotationSmoothing) * dt);
    SceneObject self = object();
    glm::vec3 cur = self.position();
    self.setPose(cur + (p - cur) * a, glm::slerp(self.rotation(), q, b));
}

// --- on-screen controls -----------------------------------------------------------------------------

namespace {
// Infinity gives 0 too, not the nearer limit, so a bad value acts as a released control.
float clampOr0(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f; }
}  // namespace

void VehicleControls::startEngine() {
    VehicleService* s = findVehicles(engine());
    if (VehicleController* v = s ? s->playerVehicle() : nullptr) v->startEngine();
    else log::warn("VehicleControls.StartEngine: no player vehicle to start");
}

void VehicleControls::setThrottle(float value) {
    if (VehicleService* s = findVehicles(engine())) s->input().throttle = clampOr0(value, 0, 1);
}
void VehicleControls::setBrake(float value) {
    if (VehicleService* s = findVehicles(engine())) s->input().brake = clampOr0(value, 0, 1);
}
void VehicleControls::setSteer(float value) {
    if (VehicleService* s = findVehicles(engine())) s->input().steer = clampOr0(value, -1, 1);
}
void VehicleControls::setHandbrake(bool on) {
    if (VehicleService* s = findVehicles(engine())) s->input().handbrake = on;
}
void VehicleControls::selectScheme(int index) {
    VehicleService* s = findVehicles(engine());
    if (!s) return;
    // Checked before the cast, so no other number reaches the service as a scheme.
    if (index == 0 || index == 1) s->setControlScheme(static_cast<ControlScheme>(index));
    else log::warn(str("VehicleControls.SelectScheme: ", index, " is not 0 (touch screen) or 1 (steering wheel)"));
}

}  // namespace cl
