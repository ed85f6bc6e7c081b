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
    Color clearColor{0.19f, 0.30f, 0.47f, 1.0f};

    // Shown in the hierarchy and enabled.
    bool live() const { return alive() && activeAndEnabled(); }
    // The perspective for a screen of the given aspect (width / height).
    glm::mat4 projection(float aspect) const;
    glm::mat4 view() const;  // looks along the object's +z

    // Designer-bindable switches.
    void Enable() { setEnabled(true); }
    void Disable() { setEnabled(false); }
    void SetEnabled(bool on) { setEnabled(on); }
};

// The live camera with the highest depth (the first in tree order on a tie); null when none.
Camera* mainCamera(const Engine& engine);

}  // namespace cl
