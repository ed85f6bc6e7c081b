#pragma once
// A road vehicle on Bullet's raycast vehicle, tuned by default as a 12 t city bus: heavy, slow to
// pull away, governed top speed, brakes that stop it from 50 km/h in about 25 m and steering that
// grows slow and narrow with speed.
//
// Needs a RigidBody (and solid colliders) on its object. Controls: the player's vehicle reads the
// keyboard (arrows or WASD, space for the handbrake, the start key) and the on-screen values of
// VehicleService::input(); code may drive any vehicle with drive(). Holding the brake at a
// standstill selects reverse; the throttle selects forward again.

#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/vehicle/VehicleService.h"

namespace cl {

class RigidBody;

enum class IndicatorState { Off = 0, Right = 1, Left = 2 };

// One axle: two wheels at ±halfTrack across, `forward` metres along the vehicle, the suspension
// top `height` above the object's origin.
struct VehicleAxle {
    float forward = 0.0f;
    float halfTrack = 1.05f;
    float height = 0.85f;
    bool steer = false;
    bool drive = false;
    bool handbrake = false;
};

namespace vehicle_detail {
struct Native;
struct NativeHolder {
    std::unique_ptr<Native> p;
    NativeHolder();
    NativeHolder(const NativeHolder&);
    NativeHolder& operator=(const NativeHolder&);
    ~NativeHolder();
};
}  // namespace vehicle_detail

class VehicleController : public Behaviour {
    CL_COMPONENT(VehicleController)
public:
    // --- designer-set: layout ---
    std::vector<VehicleAxle> axles;  // empty: a two-axle bus, 6 m wheelbase
    float wheelRadius = 0.5f;
    float suspensionRestLength = 0.35f;
    float suspensionStiffness = 40.0f;    // per unit of vehicle mass
    float suspensionDamping = 5.0f;       // compression
    float suspensionRelaxation = 6.0f;
    float maxSuspensionTravel = 0.3f;     // metres
    float tyreGrip = 1.5f;                // friction coefficient
    float rollInfluence = 0.05f;
    float mass = 12000.0f;                // kilograms, given to the body
    glm::vec3 centerOfMass{0.0f, 1.0f, 0.0f};
    std::vector<SceneObject> wheelObjects;  // visuals, in wheel order (axle by axle, left first)
    // --- drivetrain ---
    float enginePower = 175.0f;      // kW
    float maxEngineTorque = 650.0f;  // N·m
    std::vector<float> gearRatios{3.4f, 2.0f, 1.35f, 1.0f, 0.78f};
    float finalDrive = 4.6f;
    float reverseRatio = 3.4f;
    float idleRpm = 600.0f;
    float maxRpm = 2400.0f;
    float upshiftRpm = 1900.0f;
    float downshiftRpm = 1000.0f;
    float maxSpeed = 85.0f;          // km/h, governed
    float maxReverseSpeed = 15.0f;   // km/h
    float brakeForce = 46000.0f;     // N, all wheels together
    float handbrakeForce = 40000.0f; // N, the handbrake wheels together
    float dragCoefficient = 3.0f;    // N per (m/s)²
    float rollingResistance = 0.008f;
    // --- steering ---
    float maxSteerAngle = 35.0f;     // degrees, at a standstill
    float minSteerAngle = 7.0f;      // degrees, at top speed
    float steerSpeed = 40.0f;        // degrees of wheel angle per second
    // --- engine and fuel ---
    bool engineRunning = true;
    float fuelCapacity = 200.0f;     // litres
    float fuel = -1.0f;              // litres; below 0: a full tank at start
    float fuelConsumption = 0.06f;   // litres per 1000 engine revolutions
    bool useFuelConsumption = false;
    // --- controls and lamps ---
    bool playerControlled = true;
    std::string startKey = "E";
    std::vector<SceneObject> leftIndicatorLamps, rightIndicatorLamps;
    std::vector<SceneObject> brakeLamps;  // shown while the brakes are on
    float indicatorBlinkInterval = 0.5f;  // seconds on, then as long off

    // --- operations ---
    void startEngine();
    void stopEngine();
    bool isEngineRunning() const { return engineRunning; }
    void setFuelConsumption(bool on) { useFuelConsumption = on; }
    float fuelLeft() const { return fuel; }

    float steerInput() const { return steerInput_; }  // −1..1, positive to the right
    float steerAngle() const { return steerAngle_; }  // degrees at the steered wheels
    IndicatorState indicator() const { return indicator_; }
    bool indicatorLit() const;  // the indicator's lamps are in the lit half of their blink
    void setIndicator(IndicatorState state);
    void setIndicatorIndex(int state);  // 0 off, 1 right, 2 left

    float speedKmh() const;             // along the vehicle's forward axis; negative reversing
    int gear() const { return gear_; }  // −1 reverse, 1.. forward
    float engineRpm() const { return rpm_; }
    float throttleApplied() const { return driveApplied_; }  // after the engine and fuel cut
    float brakeApplied() const { return brakeApplied_; }     // 0..1, the footbrake in the last step
    bool inWorld() const;

    // Code drives this vehicle with these values until release(), instead of player controls.
    void drive(const VehicleInput& input);
    void release();
    bool scripted() const { return scripted_; }
    const VehicleInput& scriptedInput() const { return script_; }

protected:
    void awake() override;
    void onShown() override;
    void onHidden() override;
    void onDestroy() override;
    void fixedUpdate() override;
    void update() override;
    void lateUpdate() override;

private:
    VehicleInput gatherInput(float dt);
    void applyLamps();

    vehicle_detail::NativeHolder native_;
    float steerInput_ = 0.0f, steerAngle_ = 0.0f, rpm_ = 0.0f, driveApplied_ = 0.0f, brakeApplied_ = 0.0f;
    int gear_ = 1;
    bool reverse_ = false;
    IndicatorState indicator_ = IndicatorState::Off;
    double blinkClock_ = 0.0;
    bool scripted_ = false;
    VehicleInput script_;
};

}  // namespace cl
