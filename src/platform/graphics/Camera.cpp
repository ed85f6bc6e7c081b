/*
 * Turns a camera's settings and its object's pose into projection and view matrices, and picks the
 * camera for the screen. Projecting a point chains both matrices. The pick walks the scene from
 * its roots, parents before children, so a tie in depth goes to the camera met first.
 */
#include "platform/graphics/Camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"

namespace cl {

glm::mat4 Camera::projection(float aspect, float farLimit) const {
    float a = aspect > 0.0f ? aspect : 1.0f;
    float n = std::max(nearClip, 1e-4f);
    float f = farLimit > 0.0f ? std::min(farClip, farLimit) : farClip;
    // Keeps far beyond near, since equal planes would make the depth terms divide by zero.
    f = std::max(f, n * 1.001f);
    float fov = std::clamp(fieldOfView, 1.0f, 179.0f);
    // Left-handed, as the scene is (+x right, +y up, +z forward), with OpenGL's -1..1 depth.
    return glm::perspectiveLH_NO(glm::radians(fov), a, n, f);
}

glm::mat4 Camera::view() const {
    SceneObject o = object();
    glm::vec3 eye = o.position();
    return glm::lookAtLH(eye, eye + o.forward(), o.up());
}

Camera::ScreenPoint Camera::project(glm::vec3 world, float aspect) const {
    glm::vec4 clip = projection(aspect) * view() * glm::vec4(world, 1.0f);
    ScreenPoint p;
    p.inFront = clip.w > 0.0f;
    // A point behind the camera has a negative w and comes out mirrored, so check inFront before
    // using ndc.
    if (clip.w != 0.0f) p.ndc = glm::vec2(clip) / clip.w;
    return p;
}

namespace {
void collect(SceneObject o, Camera*& best) {
    if (!o.shownInHierarchy()) return;
    for (Camera* c : o.getComponents<Camera>()) preferMain(best, c);
    for (SceneObject ch : o.children()) collect(ch, best);
}
}  // namespace

Camera* mainCamera(const Engine& engine) {
    Camera* best = nullptr;
    for (SceneObject r : engine.roots()) collect(r, best);
    return best;
}

}  // namespace cl
