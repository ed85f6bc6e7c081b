#include "platform/graphics/Camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"

namespace cl {

glm::mat4 Camera::projection(float aspect) const {
    float a = aspect > 0.0f ? aspect : 1.0f;
    float n = std::max(nearClip, 1e-4f);
    float f = std::max(farClip, n * 1.001f);
    float fov = std::clamp(fieldOfView, 1.0f, 179.0f);
    return glm::perspective(glm::radians(fov), a, n, f);
}

glm::mat4 Camera::view() const {
    SceneObject o = object();
    glm::vec3 eye = o.position();
    return glm::lookAt(eye, eye + o.forward(), o.up());
}

namespace {
void collect(SceneObject o, Camera*& best) {
    if (!o.shownInHierarchy()) return;
    for (Camera* c : o.getComponents<Camera>())
        if (c->enabled() && (!best || c->depth > best->depth)) best = c;
    for (SceneObject ch : o.children()) collect(ch, best);
}
}  // namespace

Camera* mainCamera(const Engine& engine) {
    Camera* best = nullptr;
    for (SceneObject r : engine.roots()) collect(r, best);
    return best;
}

}  // namespace cl
