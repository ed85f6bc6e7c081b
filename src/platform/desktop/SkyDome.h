#pragma once
// The sky behind everything: a dome of directions around the eye, coloured at its corners from
// the sky's top, horizon and below-horizon colours, and the sun's disc on it. The colours are
// worked out per corner and blended across each triangle, so a pixel of sky costs no more than
// a flat colour; the rings lie close together near the horizon, where the gradient is steepest.

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/desktop/GlShader.h"

namespace cl {

// The dome reaches this far down (the y of a unit direction) and no further: below it the sky is
// its ground colour throughout, which the frame is to be cleared to before the dome is drawn.
inline constexpr float kBelowSky = -0.25f;

struct SkyColors {
    glm::vec3 top, horizon, ground;
    glm::vec3 sunDir;  // the way light travels
    glm::vec3 sunColor;
    float sunSize = 0.0f;  // 0: no disc
};

class SkyDome {
public:
    SkyDome();  // needs a current GL context
    ~SkyDome();
    SkyDome(const SkyDome&) = delete;
    SkyDome& operator=(const SkyDome&) = delete;

    // Draws at the far end of the depth range with the depth test as set (LEQUAL leaves it only
    // the pixels nothing covers); the depth buffer is not written.
    void draw(const glm::mat4& proj, const glm::mat4& view, const SkyColors& colors);

private:
    GlProgram program_;
    unsigned domeVao_ = 0, domeVbo_ = 0, domeEbo_ = 0;
    int domeIndices_ = 0;
    unsigned sunVao_ = 0, sunVbo_ = 0;
};

}  // namespace cl
