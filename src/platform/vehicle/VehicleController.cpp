/*
 * Drives a wheeled vehicle on Bullet's raycast vehicle, from pedals and steering to wheel forces,
 * lamps and wheel visuals. Showing the component registers an attachment with the physics world,
 * whose attach() builds the Bullet vehicle; until that exists the fixed step stops after gathering
 * input. Each fixed step turns scripted or player input into gear, engine force, brake impulse and
 * steering angle per wheel. The frame updates then use what the step left behind: lamps follow the
 * stored brake value and blink clock, and the wheel objects are posed from Bullet's wheel
 * transforms.
 */
#include "platform/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "platform/controls/Bindings.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace cl {

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kGravity = 9.81f;

btVector3 bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
glm::vec3 gl(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }

// Lands exactly on the target once it is within maxStep, so repeated calls settle without
// overshoot or jitter.
float moveTowards(float from, float to, float maxStep) {
    if (std::abs(to - from) <= maxStep) return to;
    return from + (to > from ? maxStep : -maxStep);
}

std::vector<VehicleAxle> defaultAxles() {
    // Front axle 3.5 m ahead of the middle, rear 2.5 m behind: a 6 m wheelbase under a 12 m body.
    return {VehicleAxle{3.5f, 1.05f, 0.85f, true, false, false},
            VehicleAxle{-2.5f, 1.05f, 0.85f, false, true, true}};
}
}  // namespace

namespace vehicle_detail {

// Wheel rays that pass through the vehicle's own body and every trigger volume.
class WheelRaycaster : public btVehicleRaycaster {
public:
    WheelRaycaster(PhysicsWorld& world, const RigidBody* self) : world_(world), self_(self) {}
    // Null tells Bullet the wheel is in the air, and result is then left untouched. On a hit, the
    // fraction is the share of the ray from `from` to `to`, from which Bullet derives the
    // suspension length.
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        glm::vec3 p, n;
        float f = 0;
        const btRigidBody* hit = world_.wheelRay(gl(from), gl(to), self_, p, n, f);
        if (!hit) return nullptr;
        result.m_hitPointInWorld = bt(p);
        result.m_hitNormalInWorld = bt(n);
        result.m_distFraction = f;
        return const_cast<btRigidBody*>(hit);
    }

private:
    PhysicsWorld& world_;
    const RigidBody* self_;
};

// Roles of one wheel, kept in a list parallel to Bullet's wheel indices: entry i describes the
// wheel that addWheel() created as number i.
struct Wheel {
    bool steer = false, drive = false, handbrake = false;
};

struct Native : BodyAttachment {
    VehicleController* owner = nullptr;
    PhysicsWorld* world = nullptr;
    RigidBody* body = nullptr;
    btRigidBody* chassis = nullptr;
    // Declared before the vehicle so that it is destroyed after it: btRaycastVehicle keeps a plain
    // pointer to its raycaster.
    std::unique_ptr<WheelRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    std::vector<Wheel> wheels;
    bool registered = false;

    // Reads the owner's suspension and tyre settings once, while building. Later changes to those
    // fields reach the wheels only when the vehicle is attached again.
    void attach(btRigidBody& rb, btDiscreteDynamicsWorld& w) override {
        VehicleController& v = *owner;
        chassis = &rb;
        btRaycastVehicle::btVehicleTuning tuning;
        tuning.m_suspensionStiffness = v.suspensionStiffness;
        tuning.m_suspensionCompression = v.suspensionDamping;
        tuning.m_suspensionDamping = v.suspensionRelaxation;
        tuning.m_maxSuspensionTravelCm = v.maxSuspensionTravel * 100.0f;
        tuning.m_frictionSlip = v.tyreGrip;
        // Caps the force of one wheel's suspension at four times the vehicle's weight: 12000 kg
        // gives about 471 kN.
        tuning.m_maxSuspensionForce = v.mass * kGravity * 4.0f;
        raycaster = std::make_unique<WheelRaycaster>(*world, body);
        vehicle = std::make_unique<btRaycastVehicle>(tuning, &rb, raycaster.get());
        vehicle->setCoordinateSystem(0, 1, 2);  // right x, up y, forward z: the engine's axes
        wheels.clear();
        glm::vec3 com = body->centerOfMass;
        std::vector<VehicleAxle> axles = v.axles.empty() ? defaultAxles() : v.axles;
        for (const VehicleAxle& a : axles) {
            for (float side : {-1.0f, 1.0f}) {
                // Bullet places wheels relative to the chassis origin, which is the centre of
                // mass, while axles are measured from the object's origin. The default front left
                // wheel at (-1.05, 0.85, 3.5) with the centre at (0, 1, 0) becomes (-1.05, -0.15,
                // 3.5).
                glm::vec3 at = glm::vec3(side * a.halfTrack, a.height, a.forward) - com;
                btWheelInfo& wi = vehicle->addWheel(bt(at), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                                    v.suspensionRestLength, v.wheelRadius, tuning, a.steer);
                wi.m_rollInfluence = v.rollInfluence;
                wi.m_wheelsDampingCompression = v.suspensionDamping;
                wi.m_wheelsDampingRelaxation = v.suspensionRelaxation;
                wheels.push_back({a.steer, a.drive, a.handbrake});
            }
        }
        w.addAction(vehicle.get());
    }

    void detach(btDiscreteDynamicsWorld& w) override {
        // The world holds a plain pointer to the action, so it must be taken out before the
        // vehicle is destroyed.
        if (vehicle) w.removeAction(vehicle.get());
        vehicle.reset();
        raycaster.reset();
        chassis = nullptr;
    }

    // Can be called repeatedly: hiding, destroying and the holder's destructor all come here, and
    // the flag lets only the first call after a registration reach the physics world.
    void unregister() {
        if (registered && world) world->removeAttachment(this);
        registered = false;
        vehicle.reset();
        raycaster.reset();
        chassis = nullptr;
    }
};

NativeHolder::NativeHolder() : p(std::make_unique<Native>()) {}
// A copied controller gets its own empty Native, and assignment keeps the one it has. Sharing
// would leave two controllers owning a single registered attachment.
NativeHolder::NativeHolder(const NativeHolder&) : p(std::make_unique<Native>()) {}
NativeHolder& NativeHolder::operator=(const NativeHolder&) { return *this; }
NativeHolder::~NativeHolder() {
    if (p) p->unregister();
}

}  // namespace vehicle_detail

// --- lifecycle ------------------------------------------------------------------------------------

void VehicleController::awake() {
    // A negative amount means "not set" and becomes a full tank; an explicit 0 stays an empty one.
    if (fuel < 0.0f) fuel = fuelCapacity;
    if (auto* rb = object().getComponent<RigidBody>()) {
        // The body must carry the centre of mass before attach() runs, since the wheel positions
        // are computed from the body's value and not from this component's.
        rb->mass = mass;
        rb->centerOfMass = centerOfMass;
    } else {
        log::warn(str("VehicleController on '", object().name(), "' has no RigidBody; it cannot drive"));
    }
}

void VehicleController::onShown() {
    auto& n = *native_.p;
    n.owner = this;
    n.world = findPhysics(engine());
    n.body = object().getComponent<RigidBody>();
    // Owner, world and body are filled in above because attach() dereferences all three. The flag
    // keeps a second showing from adding the attachment twice.
    if (n.world && n.body && !n.registered) {
        n.registered = true;
        n.world->addAttachment(*n.body, &n);
    }
    if (playerControlled)
        if (VehicleService* s = findVehicles(engine())) s->setPlayerVehicle(this);
}

void VehicleController::onHidden() {
    native_.p->unregister();
    // Gives up the player's seat only if still holding it, so hiding an old vehicle after a new
    // one has taken over leaves the new one in place.
    if (VehicleService* s = findVehicles(engine()); s && s->playerVehicle() == this) s->setPlayerVehicle(nullptr);
}

void VehicleController::onDestroy() { native_.p->unregister(); }

bool VehicleController::inWorld() const { return native_.p->vehicle != nullptr; }

// --- operations -----------------------------------------------------------------------------------

void VehicleController::startEngine() {
    engineRunning = true;
}

void VehicleController::stopEngine() {
    engineRunning = false;
    rpm_ = 0.0f;
}

void VehicleController::setIndicator(IndicatorState state) {
    // Setting the same state again must not restart the blink, or repeated calls would hold the
    // lamps lit.
    if (state == indicator_) return;
    indicator_ = state;
    blinkClock_ = 0.0;  // a fresh blink starts lit
    applyLamps();
}

void VehicleController::setIndicatorIndex(int state) {
    if (state < 0 || state > 2) {
        log::warn(str("VehicleController.SetIndicator: ", state, " is not 0 (off), 1 (right) or 2 (left)"));
        return;
    }
    setIndicator(static_cast<IndicatorState>(state));
}

float VehicleController::speedKmh() const {
    auto* rb = object().getComponent<RigidBody>();
    if (!rb) return 0.0f;
    // Only motion along the forward axis counts: 10 m/s ahead reads 36 km/h, a purely sideways
    // slide reads 0.
    return glm::dot(rb->velocity(), object().forward()) * 3.6f;
}

void VehicleController::drive(const VehicleInput& input) {
    scripted_ = true;
    script_ = input;
}

void VehicleController::release() {
    scripted_ = false;
    script_.clear();
}

// --- driving --------------------------------------------------------------------------------------

VehicleInput VehicleController::gatherInput(float dt) {
    VehicleService* service = findVehicles(engine());
    bool player = service && service->playerVehicle() == this;
    VehicleInput in;
    bool keySteer = false, stickSteer = false;
    float steerTarget = 0.0f;
    if (scripted_) {
        in = script_;
        steerTarget = in.steer;
    } else if (player) {
        const Input& keys = input();
        const Bindings& bound = bindings(engine());
        // Screen values are the base. Held keys then force a pedal fully down, and a pad trigger
        // can only raise it. Steering picks one source instead: keys, then stick, then screen;
        // left and right held together cancel and fall through to the next.
        const VehicleInput& screen = service->input();
        in = screen;
        if (bound.held(keys, Action::Throttle)) in.throttle = 1.0f;
        if (bound.held(keys, Action::Brake)) in.brake = 1.0f;
        if (bound.held(keys, Action::Handbrake)) in.handbrake = true;
        // The pad's triggers are pedals: as far as they are pressed.
        in.throttle = std::max(in.throttle, keys.padAxis(PadAxis::TriggerRight));
        in.brake = std::max(in.brake, keys.padAxis(PadAxis::TriggerLeft));
        float k = (bound.held(keys, Action::SteerRight) ? 1.0f : 0.0f) - (bound.held(keys, Action::SteerLeft) ? 1.0f : 0.0f);
        keySteer = k != 0.0f;
        stickSteer = !keySteer && stickResponse(keys.padAxis(PadAxis::LeftX)) != 0.0f;
        steerTarget = keySteer ? k : stickSteer ? stickResponse(keys.padAxis(PadAxis::LeftX)) : screen.steer;
        if (PedalAssist* assist = service->pedalAssist()) assist->assist(*this, in, dt);
    }
    // Clamping alone would let NaN through, and from here it would spread into the forces given to
    // Bullet. Values that aren't finite count as a released control.
    in.throttle = std::clamp(std::isfinite(in.throttle) ? in.throttle : 0.0f, 0.0f, 1.0f);
    in.brake = std::clamp(std::isfinite(in.brake) ? in.brake : 0.0f, 0.0f, 1.0f);
    steerTarget = std::clamp(std::isfinite(steerTarget) ? steerTarget : 0.0f, -1.0f, 1.0f);
    // A steering wheel on screen and the pad's stick are followed as they are; keys and buttons ease in and out.
    bool direct = scripted_ || stickSteer ||
                  (!keySteer && service && service->controlScheme() == ControlScheme::SteeringWheel);
    if (direct) {
        steerInput_ = steerTarget;
    } else {
        // Moving back to the centre or across it goes twice as fast as turning in: full lock takes
        // 0.4 s to reach and 0.2 s to leave.
        bool returning = std::abs(steerTarget) < std::abs(steerInput_) || steerTarget * steerInput_ < 0.0f;
        steerInput_ = moveTowards(steerInput_, steerTarget, (returning ? 5.0f : 2.5f) * dt);
    }
    // Overwrites whatever steering the source or the pedal assist left in the struct.
    in.steer = steerInput_;
    return in;
}

void VehicleController::fixedUpdate() {
    auto& n = *native_.p;
    float dt = time().fixedDeltaTime;
    if (VehicleService* s = findVehicles(engine()); s && s->playerVehicle() == this) {
        if (auto key = parseKey(startKey); key && input().keyDown(*key)) startEngine();
    }
    VehicleInput in = gatherInput(dt);
    if (!n.vehicle || !n.chassis || !n.body) return;
    btRaycastVehicle& v = *n.vehicle;

    glm::vec3 fwd = object().forward();
    glm::vec3 vel = n.body->velocity();
    float along = glm::dot(vel, fwd);
    float speed = std::abs(along);

    // Reverse by holding the brake at a standstill; forward again with the throttle.
    if (!reverse_ && in.brake > 0.1f && in.throttle < 0.1f && along < 0.3f) reverse_ = true;
    else if (reverse_ && in.throttle > 0.1f && along > -0.3f) reverse_ = false;
    // In reverse the pedals swap roles: the brake pedal drives backwards and the throttle slows
    // the vehicle, until it is nearly still and the throttle selects forward again.
    float pedal = reverse_ ? in.brake : in.throttle;
    float braking = reverse_ ? in.throttle : in.brake;

    bool empty = useFuelConsumption && fuel <= 0.0f;
    float drive = (engineRunning && !empty) ? pedal : 0.0f;

    // Automatic gears from the engine speed the wheels would give.
    float wheelRpm = speed / std::max(0.05f, wheelRadius) * 60.0f / (2.0f * kPi);
    int forwardGears = static_cast<int>(gearRatios.size());
    float ratio;
    if (reverse_) {
        gear_ = -1;
        ratio = reverseRatio;
    } else {
        if (gear_ < 1) gear_ = 1;
        // Keeps gear_ - 1 a valid index even if the list has been shortened meanwhile. An empty
        // list counts as a single gear of ratio 1.
        gear_ = std::min(gear_, std::max(1, forwardGears));
        auto ratioOf = [&](int g) { return forwardGears ? gearRatios[std::size_t(g - 1)] : 1.0f; };
        float r = wheelRpm * ratioOf(gear_) * finalDrive;
        // At most one shift per step. The gap between the thresholds prevents hunting: with the
        // default ratios, leaving first at 1900 rpm lands second at 1900 * 2.0 / 3.4 = 1118, still
        // above the 1000 that would shift back down.
        if (r > upshiftRpm && gear_ < forwardGears) ++gear_;
        else if (r < downshiftRpm && gear_ > 1) --gear_;
        ratio = ratioOf(gear_);
    }
    float force = 0.0f;
    if (engineRunning) {
        rpm_ = std::clamp(wheelRpm * ratio * finalDrive, idleRpm, maxRpm);
        float omega = std::max(1.0f, rpm_ * 2.0f * kPi / 60.0f);
        // Torque is limited by the engine's maximum and by power over angular speed. With the
        // defaults the two meet at 175000 / 650 = 269 rad/s, about 2570 rpm, which is beyond
        // maxRpm, so the torque limit decides throughout.
        float torque = std::min(maxEngineTorque, enginePower * 1000.0f / omega);
        if (wheelRpm * ratio * finalDrive >= maxRpm) torque = 0.0f;
        // Full throttle in first gear gives 650 * 3.4 * 4.6 / 0.5 = 20332 N, about 1.7 m/s² for 12
        // t.
        force = drive * torque * ratio * finalDrive / std::max(0.05f, wheelRadius);
        // Force fades to zero over the last 1.5 m/s (5.4 km/h) below the limit: from 79.6 to 85
        // km/h forwards, from 9.6 to 15 in reverse. Above the limit it stays zero and does not
        // brake.
        float top = (reverse_ ? maxReverseSpeed : maxSpeed) / 3.6f;
        force *= std::clamp((top - speed) / 1.5f, 0.0f, 1.0f);  // the governor eases off
        // rpm / 60 * dt is the revolutions in this step, and consumption is per 1000 of them,
        // hence 60000. Idling burns too: 600 rpm uses 0.0006 litres a second.
        if (useFuelConsumption && fuel > 0.0f)
            fuel = std::max(0.0f, fuel - fuelConsumption * rpm_ / 60000.0f * dt);
    } else {
        rpm_ = 0.0f;
    }
    driveApplied_ = drive;
    brakeApplied_ = braking;

    int driven = 0, handbraked = 0;
    for (auto& w : n.wheels) {
        driven += w.drive;
        handbraked += w.handbrake;
    }
    int wheels = static_cast<int>(n.wheels.size());
    // With the engine off and both pedals released, the handbrake wheels hold the vehicle by
    // themselves. Pressing either pedal lifts that hold, even though the engine gives no force.
    bool parked = !engineRunning && pedal == 0.0f && braking == 0.0f;
    for (int i = 0; i < wheels; ++i) {
        const auto& w = n.wheels[std::size_t(i)];
        // Bullet's brake is the most rolling-friction impulse a wheel may give in a step.
        float brake = braking * brakeForce / float(std::max(1, wheels)) * dt;
        // The total is shared among the handbrake wheels only, so two of them get 20000 N each by
        // default, on top of their share of the footbrake.
        if (w.handbrake && (in.handbrake || parked)) brake += handbrakeForce / float(std::max(1, handbraked)) * dt;
        float engineForce = (w.drive && braking == 0.0f && !in.handbrake) ? force / float(std::max(1, driven)) : 0.0f;
        v.applyEngineForce(reverse_ ? -engineForce : engineForce, i);
        v.setBrake(brake, i);
    }

    // Steering: the wheels turn at a bounded rate towards a limit that narrows with speed.
    float k = std::clamp(speed / std::max(1.0f, maxSpeed / 3.6f), 0.0f, 1.0f);
    // At half of maxSpeed the limit is 21 degrees and the wheels turn at 30 degrees a second,
    // against 35 and 40 at a standstill.
    float limit = maxSteerAngle + (minSteerAngle - maxSteerAngle) * k;
    float rate = steerSpeed * (1.0f - 0.5f * k);
    steerAngle_ = moveTowards(steerAngle_, in.steer * limit, rate * dt);
    for (int i = 0; i < wheels; ++i)
        if (n.wheels[std::size_t(i)].steer) v.setSteeringValue(steerAngle_ * kPi / 180.0f, i);

    // Rolling resistance and air drag, which the raycast vehicle leaves out.
    glm::vec3 flat(vel.x, 0.0f, vel.z);
    float flatSpeed = glm::length(flat);
    if (flatSpeed > 1e-4f && !n.body->kinematic()) {
        // Rolling resistance grows from zero over the first 0.5 m/s, so it cannot push a nearly
        // still body back and forth. By default it reaches about 942 N; drag at 85 km/h adds about
        // 1670 N.
        float resist = rollingResistance * mass * kGravity * std::min(1.0f, flatSpeed / 0.5f) +
                       dragCoefficient * flatSpeed * flatSpeed;
        n.body->addForce(-flat / flatSpeed * resist);
    }
}

void VehicleController::update() {
    blinkClock_ += time().deltaTime;
    applyLamps();
}

bool VehicleController::indicatorLit() const {
    // A period is twice the interval, lit in its first half: at 0.5 s a clock of 1.3 is lit and
    // 1.7 is dark. The lower bound keeps fmod from dividing by zero.
    return std::fmod(blinkClock_, 2.0 * std::max(0.01f, indicatorBlinkInterval)) < indicatorBlinkInterval;
}

void VehicleController::applyLamps() {
    bool lit = indicatorLit();
    int show = lit ? static_cast<int>(indicator_) : 0;
    // Set every frame (a no-op when unchanged), so lamps added later follow too.
    for (SceneObject o : rightIndicatorLamps)
        if (o.alive()) o.setShown(show == 1);
    for (SceneObject o : leftIndicatorLamps)
        if (o.alive()) o.setShown(show == 2);
    for (SceneObject o : brakeLamps)
        if (o.alive()) o.setShown(brakeApplied_ > 0.05f);
}

void VehicleController::lateUpdate() {
    auto& n = *native_.p;
    if (!n.vehicle) return;
    int count = std::min<int>(n.vehicle->getNumWheels(), static_cast<int>(wheelObjects.size()));
    for (int i = 0; i < count; ++i) {
        SceneObject w = wheelObjects[std::size_t(i)];
        if (!w.alive()) continue;
        // Asks for the interpolated chassis transform, so the wheels move smoothly between fixed
        // steps. Slot i must match Bullet's wheel i, which is why missing objects are skipped
        // without closing the gap.
        n.vehicle->updateWheelTransform(i, true);
        const btTransform& t = n.vehicle->getWheelInfo(i).m_worldTransform;
        btQuaternion q = t.getRotation();
        // glm's constructor takes w first, whereas Bullet stores it last.
        w.setPose(gl(t.getOrigin()), glm::quat(float(q.w()), float(q.x()), float(q.y()), float(q.z())));
    }
}

}  // namespace cl
