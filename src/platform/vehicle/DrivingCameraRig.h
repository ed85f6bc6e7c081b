#pragma once
// The driving camera rig: follows the player's vehicle (or `target`) from behind and above, at the
// third-person distance and height that the game sets, easing towards them.

#include "platform/core/Object.h"

namespace cl {

class DrivingCameraRig : public Behaviour {
    CL_COMPONENT(DrivingCameraRig)
public:
    SceneObject target;                 // none: the player's vehicle
    float thirdPersonDistance = 16.0f;  // metres behind; negative: ahead of the centre, in the cab
    float thirdPersonHeight = 4.0f;     // metres above
    float positionSmoothing = 6.0f;     // per second; higher follows tighter
    float rotationSmoothing = 10.0f;
    float lookHeight = 1.5f;            // the point looked at: this high above the target...
    float lookAhead = 4.0f;             // ...and this far ahead of it

    SceneObject followed() const;
    // Straight to the wanted pose, no easing (after a teleport of the target).
    void snap();

protected:
    void awake() override;
    void start() override;
    void lateUpdate() override;
    void onDestroy() override;

private:
    bool wanted(glm::vec3& pos, glm::quat& rot) const;
};

// Bindable operations for on-screen controls that know nothing of which bus is driven.
class VehicleControls : public Behaviour {
    CL_COMPONENT(VehicleControls)
public:
    void startEngine();
    void setThrottle(float value);
    void setBrake(float value);
    void setSteer(float value);
    void setHandbrake(bool on);
    void selectScheme(int index);  // 0 touch-screen buttons, 1 steering wheel
};

}  // namespace cl
