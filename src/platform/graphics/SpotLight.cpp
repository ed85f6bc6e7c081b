/*
 * Decides whether a spot light is lit by comparing the sun's intensity with the light's threshold.
 */
#include "platform/graphics/SpotLight.h"

#include "platform/graphics/Environment.h"

namespace cl {

bool SpotLight::litUnder(const SunLight* sun) const {
    if (!(intensity > 0.0f) || !(range > 0.0f)) return false;
    return (sun ? sun->intensity : 1.0f) < onBelowSun;
}

}  // namespace cl
