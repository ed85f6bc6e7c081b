#pragma once
// Shakes a transform around where it stood when the behaviour was enabled, for the authored
// duration; the engine start enables it and switches it off again 1.5 s later.

#include <random>

#include <glm/vec3.hpp>

#include "platform/core/Object.h"

namespace cl {

class CameraShake : public Behaviour {
    CL_COMPONENT(CameraShake)
public:
    SceneObject camTransform;     // unset: this object
    float shakeDuration = 0.0f;   // seconds left
    float shakeAmount = 0.7f;     // radius of the offset
    float decreaseFactor = 1.0f;  // run-down per second of game time

    glm::vec3 originalPosition() const { return originalPos; }

protected:
    void awake() override;
    void onShown() override;
    void update() override;

private:
    glm::vec3 originalPos{0.0f};
    std::mt19937 rng_;  // seeded from the engine at awake, so that a replay draws the same
};

}  // namespace cl
