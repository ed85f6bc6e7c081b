/*
 * Offsets a transform at random around a rest position while shakeDuration runs down, then puts it
 * back. Each offset is added to the position onShown recorded, not to the current one, so the
 * shake cannot drift.
 */
#include "level/CameraShake.h"

#include <glm/geometric.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"

namespace cl {

void CameraShake::awake() {
    rng_.seed(engine().nextSeed());
    if (!camTransform.alive()) camTransform = object();
}

// Called when the behaviour is enabled (and when its object is shown while enabled).
void CameraShake::onShown() {
    if (camTransform.alive()) originalPos = camTransform.localPosition();
}

void CameraShake::update() {
    if (!camTransform.alive()) return;
    if (shakeDuration > 0.0f) {
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        glm::vec3 p;
        // Draws from the cube until a point falls within the unit sphere, which spreads offsets
        // evenly in all directions and keeps them within shakeAmount.
        do {
            p = {u(rng_), u(rng_), u(rng_)};
        } while (glm::dot(p, p) > 1.0f);
        camTransform.setLocalPosition(originalPos + p * shakeAmount);
        // With decreaseFactor 2, a shakeDuration of 1 is used up in half a second.
        shakeDuration -= time().deltaTime * decreaseFactor;
    } else {
        shakeDuration = 0.0f;
        camTransform.setLocalPosition(originalPos);
    }
}

}  // namespace cl
