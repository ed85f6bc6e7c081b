/*
 * Works out which sun, fog and sky apply to a scene, which way the sunlight falls and how thick
 * the fog is at a distance. One templated walk serves all three kinds, going parents first from
 * the roots and leaving the choice to preferLive. Nothing is cached, so each lookup walks the
 * scene again.
 */
#include "platform/graphics/Environment.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "platform/core/Engine.h"

namespace cl {

glm::vec3 SunLight::normalizedDirection() const {
    float len = glm::length(direction);
    if (!(len > 1e-6f)) return {0.0f, -1.0f, 0.0f};  // a zero direction lights from straight above
    return direction / len;
}

float Fog::amountAt(float distance) const {
    if (!(distance > 0.0f)) return 0.0f;
    switch (mode) {
        case FogMode::Linear: {
            // An empty or reversed span becomes a step at start, which avoids dividing by zero.
            // Otherwise, with start 50 and end 300, a distance of 175 gives 125 / 250 = 0.5.
            if (end <= start) return distance >= start ? 1.0f : 0.0f;
            float t = (distance - start) / (end - start);
            return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        }
        case FogMode::Exponential: return 1.0f - std::exp(-density * distance);
        case FogMode::ExponentialSquared: {
            float d = density * distance;
            return 1.0f - std::exp(-d * d);
        }
    }
    return 0.0f;
}

namespace {
template <class T>
T* firstLive(const Engine& engine) {
    T* found = nullptr;
    for (SceneObject r : engine.roots()) {
        std::function<void(SceneObject)> walk = [&](SceneObject o) {
            // A hidden object ends the walk here, so nothing below it can be chosen.
            if (!o.shownInHierarchy()) return;
            for (T* c : o.getComponents<T>()) preferLive(found, c);
            for (SceneObject ch : o.children()) walk(ch);
        };
        walk(r);
    }
    return found;
}
}  // namespace

SunLight* activeSun(const Engine& engine) { return firstLive<SunLight>(engine); }
Fog* activeFog(const Engine& engine) { return firstLive<Fog>(engine); }
Sky* activeSky(const Engine& engine) { return firstLive<Sky>(engine); }

}  // namespace cl
