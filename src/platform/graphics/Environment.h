#pragma once
// Scene-wide lighting and atmosphere: one sun, ambient light, fog and sky colours. The renderer
// takes the first live one of each kind it finds, among those of the highest priority: a level
// shown with its own dusk light (priority 1) outshines the scene's daylight (0).

#include "platform/content/TypeRegistry.h"
#include "platform/core/Object.h"
#include "platform/graphics/EnumField.h"

namespace cl {

class Engine;

class SunLight : public Behaviour {
    CL_COMPONENT(SunLight)
public:
    glm::vec3 direction{-0.3f, -1.0f, 0.4f};  // the way the light travels (world)
    Color color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 1.0f;
    Color ambientColor{0.45f, 0.5f, 0.6f, 1.0f};
    float ambientIntensity = 1.0f;
    bool castShadows = true;
    int priority = 0;

    glm::vec3 normalizedDirection() const;
    void SetIntensity(float v) { intensity = v; }
};

enum class FogMode { Linear, Exponential, ExponentialSquared };
template <>
struct EnumNames<FogMode> {
    static constexpr std::pair<FogMode, std::string_view> values[] = {
        {FogMode::Linear, "Linear"},
        {FogMode::Exponential, "Exponential"},
        {FogMode::ExponentialSquared, "ExponentialSquared"}};
};

class Fog : public Behaviour {
    CL_COMPONENT(Fog)
public:
    Color color{0.7f, 0.75f, 0.8f, 1.0f};
    FogMode mode = FogMode::Linear;
    float start = 50.0f;  // linear: no fog before this distance
    float end = 300.0f;   // linear: full fog from here
    float density = 0.01f;
    int priority = 0;

    // 0 = clear, 1 = all fog, at a distance from the camera.
    float amountAt(float distance) const;
    void SetEnabled(bool on) { setEnabled(on); }
};

class Sky : public Behaviour {
    CL_COMPONENT(Sky)
public:
    Color topColor{0.25f, 0.45f, 0.8f, 1.0f};
    Color horizonColor{0.75f, 0.85f, 0.95f, 1.0f};
    Color groundColor{0.4f, 0.38f, 0.35f, 1.0f};
    float sunSize = 0.04f;  // of the sky dome, 0 for no disc
    int priority = 0;
};

// The first live component of each kind of the highest priority, or null.
SunLight* activeSun(const Engine& engine);
// The rule those follow, for a walk of its own that meets the components in scene order: `c`
// replaces `chosen` when it is enabled and of a higher priority (the first of equal ones stays).
template <class T>
void preferLive(T*& chosen, T* c) {
    if (c->enabled() && (!chosen || c->priority > chosen->priority)) chosen = c;
}
Fog* activeFog(const Engine& engine);
Sky* activeSky(const Engine& engine);

}  // namespace cl
