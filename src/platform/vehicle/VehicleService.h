#pragma once
// The vehicle package's engine-wide state: the control scheme (kept across scene loads), the
// values that on-screen controls write, the player's vehicle and the active driving camera.

#include <memory>

#include "platform/core/Object.h"

namespace cl {

class Engine;
class TypeRegistry;
class VehicleController;
class DrivingCameraRig;

// How the on-screen controls steer. Index 0 and 1 are what the settings store.
enum class ControlScheme { TouchButtons = 0, SteeringWheel = 1 };

// What the on-screen controls (or a test script) hold this frame: pedals 0..1, steer −1..1
// (positive to the right).
struct VehicleInput {
    float throttle = 0.0f;
    float brake = 0.0f;
    float steer = 0.0f;
    bool handbrake = false;
    void clear() { *this = VehicleInput{}; }
};

// Takes over the pedals of the player's vehicle while the player steers (assisted driving).
// Called on every fixed step with what the player holds; it may change throttle, brake and the
// handbrake. Steering stays the player's: whatever it writes there is ignored.
class PedalAssist {
public:
    virtual ~PedalAssist() = default;
    virtual void assist(VehicleController& vehicle, VehicleInput& input, float dt) = 0;
};

class VehicleService {
public:
    explicit VehicleService(Engine& engine) : engine_(engine) {}

    ControlScheme controlScheme() const { return scheme_; }
    void setControlScheme(ControlScheme scheme) { scheme_ = scheme; }

    VehicleInput& input() { return input_; }

    // One assist at a time, owned by whoever sets it; none by default.
    void setPedalAssist(std::shared_ptr<PedalAssist> assist) { assist_ = std::move(assist); }
    PedalAssist* pedalAssist() const { return assist_.get(); }

    // The vehicle the player drives: the last player-controlled vehicle that was shown.
    VehicleController* playerVehicle() const;
    void setPlayerVehicle(VehicleController* vehicle);

    // The driving camera rig in use (the last one that came into being) and its object, which
    // the game hides and shows around cinematics.
    DrivingCameraRig* cameraRig() const;
    SceneObject activePlayerCamera() const;
    void registerRig(DrivingCameraRig* rig);
    void unregisterRig(DrivingCameraRig* rig);

private:
    Engine& engine_;
    ControlScheme scheme_ = ControlScheme::TouchButtons;
    VehicleInput input_;
    std::shared_ptr<PedalAssist> assist_;
    Ref<VehicleController> player_;
    Ref<DrivingCameraRig> rig_;
};

// Adds the vehicle service (and the physics world, if missing) to the engine.
VehicleService& installVehicles(Engine& engine);
VehicleService* findVehicles(Engine& engine);

// VehicleController, VehicleAxle, DrivingCameraRig, VehicleControls and the traffic types.
void registerVehicleTypes(TypeRegistry& registry);

}  // namespace cl
