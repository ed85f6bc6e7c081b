#pragma once
// A camera rig that circles a target with smoothed motion: drag to orbit, scroll or pinch to zoom,
// a key or fingers to pan, an optional slow automatic orbit, pulling in when something blocks
// the view of the target, and a floor that keeps it from dipping under the ground. It reads the
// mouse or the touches, chosen once at start.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "cameras/CameraInput.h"
#include "platform/core/Object.h"

namespace cl {

class UiSystem;

class SmoothOrbitCam1 : public Behaviour {
    CL_COMPONENT(SmoothOrbitCam1)
public:
    enum class InputType { AUTOMATIC = 0, MOUSE = 1, TOUCH = 2 };

    SceneObject target;
    bool useable = true;
    bool EnableOrbiting = true;
    KeyCode orbitKey = KeyCode::None;
    float xSpeed = 10.0f;
    float ySpeed = 10.0f;
    float distance = 5.0f;
    float distanceMin = 3.0f;
    float distanceMax = 15.0f;
    bool limitToXAxis = false;
    bool limitToYAxis = false;
    float yMinLimit = -20.0f;
    float yMaxLimit = 80.0f;
    float xMinLimit = -360.0f;
    float xMaxLimit = 360.0f;
    float smoothTime = 2.0f;
    glm::quat rotation{1, 0, 0, 0};
    float velocityX = 0.0f;
    float velocityY = 0.0f;
    bool enableZooming = true;
    float zoomSpeed = 1.0f;
    bool enablePanning = false;
    SceneObject targetPanCam;
    KeyCode panKey = KeyCode::None;
    float panSpeed = 1.0f;
    bool LimitPan = false;
    glm::vec2 PanLimitsLeftRight{0.0f};
    glm::vec2 PanLimitsUpDown{0.0f};
    float xOffset = 0.0f;
    float yOffset = 0.0f;
    bool enableAutomaticOrbiting = false;
    float orbitingSpeed = 1.0f;
    bool NoObjectsBetween = false;
    bool EnableGroundHovering = true;
    float GroundHoverDistance = 5.0f;
    bool UiBlocksInteraction = false;
    InputType InputSelection = InputType::AUTOMATIC;
    glm::vec3 tempPanPosition{0.0f};
    float velocityPanX = 0.0f;
    float velocityPanY = 0.0f;
    // Shown again (a screen that opens once more), the rig starts over from the pose and
    // distance it had at start instead of where it was left.
    bool resetWhenShown = false;

    void CheckInput();
    void ResetValues();
    void CalcPan();
    void CalcPanMobile(float veloDeltaX, float veloDeltaY);

    // For tests and the readout: what the rig works with now.
    bool usesTouch() const { return useTouch; }
    bool uiBlocked() const { return UiBlocksInteraction && uiBlocking; }
    float yaw() const { return rotationYAxis; }
    float pitch() const { return rotationXAxis; }
    float smoothedDistance() const { return lerpDistance; }

protected:
    void start() override;
    void onShown() override;
    void update() override;
    void lateUpdate() override;

private:
    void mouseInput(float dt);
    void touchInput(float dt);
    void panInput(float dt);
    void lineOfSight(float dt);
    void groundHovering();
    void placePan(float dt);

    float lerpDistance = 0.0f;
    float storedLimit = 0.0f;
    float rotationYAxis = 0.0f;
    float rotationXAxis = 0.0f;
    bool uiBlocking = false;
    bool useTouch = false;
    bool doOrbit = false;
    UiSystem* eventSystem = nullptr;
    bool started_ = false;
    glm::vec3 startPosition_{0.0f};
    glm::quat startRotation_{1, 0, 0, 0};
    float startDistance_ = 0.0f;
};

template <>
struct EnumNames<SmoothOrbitCam1::InputType> {
    static constexpr std::pair<SmoothOrbitCam1::InputType, std::string_view> values[] = {
        {SmoothOrbitCam1::InputType::AUTOMATIC, "AUTOMATIC"},
        {SmoothOrbitCam1::InputType::MOUSE, "MOUSE"},
        {SmoothOrbitCam1::InputType::TOUCH, "TOUCH"}};
};

}  // namespace cl
