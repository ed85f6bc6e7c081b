#pragma once
// A drag-to-orbit camera: while its button is held, mouse movement turns the rig around a target
// and a virtual camera of the camera-rig package is moved to the rig and aimed at the target.
// Enabling it puts the rig back at `parentHandler_`'s pose, its home.
//
// Beyond the primary button it can be told to drag with another button (the right one in a
// level, where the primary drives the on-screen controls), to take two fingers as the button,
// and to hold its virtual camera live only while dragging, so that letting go hands the view
// back to whatever camera was live before: the free-look around the bus.

#include "cameras/CameraInput.h"
#include "platform/camerarig/VirtualCamera.h"
#include "platform/core/Object.h"

namespace cl {

class CameraController : public Behaviour {
    CL_COMPONENT(CameraController)
public:
    SceneObject target;
    Ref<VirtualCamera> virtualCamera;
    float rotationSpeed = 10.0f;
    float minY = -30.0f;
    float maxY = 60.0f;
    float minDistance = 5.0f;
    float maxDistance = 20.0f;
    float scrollSpeed = 2.0f;  // kept for the designers; the zoom is not driven by the wheel
    SceneObject parentHandler_;
    KeyCode dragButton = KeyCode::Mouse0;
    bool twoFingerDrag = false;
    bool holdToLook = false;

    bool dragging() const { return isDragging; }
    float yaw() const { return currentX; }
    float pitch() const { return currentY; }
    float distance() const { return currentDistance; }

protected:
    void start() override;
    void onShown() override;
    void update() override;

private:
    void HandleInput();
    void UpdateCameraPosition();
    void goHome();
    void beginLook();

    float currentX = 0.0f;
    float currentY = 0.0f;
    float currentDistance = 0.0f;
    bool isDragging = false;
    bool twoFingers_ = false;  // two touches were down at the last frame
};

}  // namespace cl
