#pragma once
// The sun's shadow box: an orthographic view along the sunlight fitted around the part of the
// camera's view that shows shadows, so the map's texels are spent where the player looks.

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace cl {

struct ShadowBox {
    glm::mat4 viewProj{1.0f};  // world to the map's clip space
    float texelMetres = 0.0f;  // the larger side of one map texel, on the ground
    float depthMetres = 0.0f;  // what the map's depth range spans
    glm::vec4 planes[6];       // of the box, facing in, for picking casters
    // True when a sphere reaches into the box.
    bool touches(glm::vec3 centre, float radius) const;
};

// Fits the box around the view volume `viewProjSlice` (the camera's, with its far plane where
// shadows end) seen along `sunDir`, the way light travels. The box reaches `casterReach` metres
// back toward the sun, so things above and behind the view still cast into it. Its sides are
// rounded up to whole metres and its position to whole texels of a `mapSize` map, so the texels
// stay put on the ground while the camera moves and turns (the shadows' edges do not crawl).
ShadowBox fitShadowBox(const glm::mat4& viewProjSlice, glm::vec3 sunDir, int mapSize, float casterReach);

}  // namespace cl
