#include "cameras/CameraController.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace cl {

void CameraController::onShown() {
    goHome();
    // The look is held live only by a drag in progress; a fresh enable starts without one.
    if (holdToLook && !isDragging && virtualCamera) virtualCamera->setEnabled(false);
}

void CameraController::goHome() {
    if (parentHandler_.alive()) object().setPose(parentHandler_.position(), parentHandler_.rotation());
}

void CameraController::start() {
    if (!target.alive()) {
        log::error("Target not set. Please set the target object.");
        return;
    }
    if (!virtualCamera)
        log::error("Virtual camera not set. Please assign a virtual camera of the camera-rig package.");
}

// A hold-to-look drag starts from the home pose: yaw, pitch and distance are taken from where the
// rig stands, so the first frame of the look is the view the player had.
void CameraController::beginLook() {
    goHome();
    if (!target.alive()) return;
    glm::vec3 away = object().position() - target.position();
    if (glm::length(away) > 1e-4f) {
        glm::vec2 yp = yawPitchOf(glm::quatLookAtLH(glm::normalize(-away), glm::vec3(0, 1, 0)));
        currentX = yp.x;
        currentY = clampTo(yp.y, minY, maxY);
    }
    if (virtualCamera) virtualCamera->setEnabled(true);
}

void CameraController::HandleInput() {
    const Input& in = input();
    float dt = time().deltaTime;
    bool two = twoFingerDrag && in.touchCount() == 2;
    bool down = keyWentDown(in, dragButton) || (two && !twoFingers_);
    bool up = keyWentUp(in, dragButton) || (twoFingers_ && !two);
    twoFingers_ = two;
    if (down) {
        isDragging = true;
        if (holdToLook) beginLook();
    }
    if (up) {
        isDragging = false;
        if (holdToLook && virtualCamera) virtualCamera->setEnabled(false);
        return;
    }
    if (!isDragging) return;
    glm::vec2 axes = mouseAxes(in);
    // Two fingers move the view as a mouse that went their average way.
    if (two) axes = (in.touch(0).deltaPosition + in.touch(1).deltaPosition) * 0.5f * 0.1f;
    currentX += axes.x * rotationSpeed * dt;
    currentY = clampTo(currentY - axes.y * rotationSpeed * dt, minY, maxY);
    // The distance is the home's: how far parentHandler_ stands from the target.
    float d = currentDistance;
    if (parentHandler_.alive() && target.alive()) d = glm::length(parentHandler_.position() - target.position());
    currentDistance = clampTo(d, minDistance, maxDistance);
}

void CameraController::UpdateCameraPosition() {
    if (!target.alive()) return;
    glm::quat r = fromPitchYaw(currentY, currentX);
    glm::vec3 pos = target.position() + r * glm::vec3(0, 0, -currentDistance);
    object().setPosition(pos);
    if (!virtualCamera) return;
    SceneObject cam = virtualCamera->object();
    cam.setPosition(pos);
    glm::vec3 look = target.position() - pos;
    if (glm::length(look) > 1e-4f) cam.setRotation(glm::quatLookAtLH(glm::normalize(look), glm::vec3(0, 1, 0)));
}

void CameraController::update() {
    HandleInput();
    if (isDragging) UpdateCameraPosition();
}

}  // namespace cl
