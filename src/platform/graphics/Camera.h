#pragma once
// A camera the renderer draws the scene through. Headless it is plain data that the game
// switches on and off; the main camera is the one the renderer uses for the screen.

#include "platform/content/TypeRegistry.h"
#include "platform/core/Object.h"

namespace cl {

class Camera : public Behaviour {
    CL_COMPONENT(Camera)
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    float depth = 0.0f;  // higher draws later, and wins the main camera
    // Read from scenes and kept; the picture never shows it, as the sky is behind everything.
    Color clearColor{0.19f, 0.30f, 0.47f, 1.0f};

    // Shown in the hierarchy and enabled.
    bool live() const { return alive() && activeAndEnabled(); }
    // The perspective for a screen of the given aspect (width / height), drawing out to
    // `farLimit` when that is nearer than farClip. Left-handed like the scene: world +x ends
    // up on the right of the screen for a camera looking along +z.
    glm::mat4 projection(float aspect, float farLimit = 0.0f) const;
    glm::mat4 view() const;  // looks along the object's +z
    // Where a world point lands: x and y from -1 (left, bottom) to 1 (right, top), and whether
    // it is in front of the camera.
    struct ScreenPoint {
        glm::vec2 ndc{0.0f};
        bool inFront = false;
    };
    ScreenPoint project(glm::vec3 world, float aspect) const;

    // Designer-bindable switches.
    void Enable() { setEnabled(true); }
    void Disable() { setEnabled(false); }
    void SetEnabled(bool on) { setEnabled(on); }
};

// The live camera with the highest depth (the first in tree order on a tie); null when none.
Camera* mainCamera(const Engine& engine);
// The rule it follows, for a walk of its own that meets the cameras in tree order: `c` replaces
// `chosen` when it is enabled and of a greater depth.
inline void preferMain(Camera*& chosen, Camera* c) {
    if (c->enabled() && (!chosen || c->depth > chosen->depth)) chosen = c;
}

}  // namespace cl
