#pragma once
// A cone of light from an object along its forward (+z) axis: a bus's headlights. It switches
// itself on when the daylight is low, so a bus drives with its lights on at dusk and off at noon
// without any level having to say so.

#include "platform/content/TypeRegistry.h"
#include "platform/core/Object.h"

namespace cl {

class Engine;
class SunLight;

class SpotLight : public Behaviour {
    CL_COMPONENT(SpotLight)
public:
    Color color{1.0f, 0.95f, 0.8f, 1.0f};
    float intensity = 1.5f;
    float range = 40.0f;       // metres where it has faded out
    float angle = 50.0f;       // degrees across the cone's edge
    float onBelowSun = 0.6f;   // lit while the scene's sun is dimmer than this (intensity)

    // Lit under this sun (none: the default sun, fully bright).
    bool litUnder(const SunLight* sun) const;
};

}  // namespace cl
