#include "platform/desktop/SkyDome.h"

#include <epoxy/gl.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/geometric.hpp>

namespace cl {
namespace {

// A direction per vertex; its colour is the sky's colour that way, blended toward the sun's on
// the disc (uSunMix). Put at the far end of the depth range, whatever the camera's far plane.
const char* kSkyVs = R"(#version 330 core
in vec3 aPosition;
uniform mat4 uView;
uniform mat4 uProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunColor;
uniform float uSunMix;
out vec3 vColor;
void main() {
    vec3 dir = normalize(aPosition);
    float h = dir.y;
    vec3 c = h >= 0.0 ? mix(uHorizon, uTop, pow(clamp(h, 0.0, 1.0), 0.6))
                      : mix(uHorizon, uGround, clamp(-h * 4.0, 0.0, 1.0));
    vColor = mix(c, uSunColor, uSunMix);
    vec4 p = uProj * vec4((uView * vec4(dir, 0.0)).xyz, 1.0);
    gl_Position = p.xyww * vec4(1.0, 1.0, 0.999, 1.0);
}
)";

const char* kSkyFs = R"(#version 330 core
in vec3 vColor;
out vec4 fragColor;
void main() {
    // Less than a step of 1/255 a pixel, in a fixed pattern (interleaved gradient noise): the
    // sky's wide gradients show no bands.
    float noise = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
    fragColor = vec4(vColor + (noise - 0.5) / 255.0, 1.0);
}
)";

// Heights (the y of a unit direction) of the dome's rings, from its lower edge to the top. Above
// the horizon the colour follows h^0.6, steep near 0, so the rings are closest there. From a
// quarter down the sky is the ground colour all the way (see kSkyVs), so the dome stops there:
// the frame is cleared to that colour (kBelowSky), and the pixels under the horizon band, nearly
// always ground, are not gone over a second time only to fail the depth test.
constexpr float kRings[] = {kBelowSky, -0.18f, -0.12f, -0.07f, -0.035f, -0.012f, 0.0f,  0.004f, 0.012f,
                            0.025f,    0.045f, 0.07f,  0.1f,   0.14f,   0.19f,   0.25f, 0.32f,  0.4f,
                            0.5f,      0.62f,  0.75f,  0.88f,  0.97f,   1.0f};
// Steps round each ring, 7.5 degrees apart.
constexpr int kSegments = 48;
constexpr int kSunRim = 32;

}  // namespace

SkyDome::SkyDome() : program_(kSkyVs, kSkyFs) {
    constexpr int rings = sizeof kRings / sizeof kRings[0];
    std::vector<glm::vec3> verts;
    for (float h : kRings) {
        // At the poles the radius is 0 and the whole ring falls on one point; the clamp keeps
        // rounding from putting a negative number under the root.
        float r = std::sqrt(std::max(0.0f, 1.0f - h * h));
        // One vertex more than there are segments: the last repeats the first, so the indices need
        // no wrap at the seam. The 27 rings of 49 make 1323 vertices.
        for (int s = 0; s <= kSegments; ++s) {
            float a = 6.28318531f * static_cast<float>(s) / kSegments;
            verts.emplace_back(r * std::cos(a), h, r * std::sin(a));
        }
    }
    std::vector<std::uint32_t> idx;
    const auto row = static_cast<std::uint32_t>(kSegments + 1);
    for (std::uint32_t ring = 0; ring + 1 < static_cast<std::uint32_t>(rings); ++ring) {
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(kSegments); ++s) {
            // The same step on this ring and the next one up. For ring 0, step 0, a is 0 and b is
            // 49, giving triangles 0, 49, 1 and 1, 49, 50.
            std::uint32_t a = ring * row + s, b = a + row;
            idx.insert(idx.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    domeIndices_ = static_cast<int>(idx.size());
    glGenVertexArrays(1, &domeVao_);
    glGenBuffers(1, &domeVbo_);
    glGenBuffers(1, &domeEbo_);
    glBindVertexArray(domeVao_);
    glBindBuffer(GL_ARRAY_BUFFER, domeVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(glm::vec3)), verts.data(),
                 GL_STATIC_DRAW);
    // The vertex array remembers this binding, so it must be bound already; draw() then binds only
    // the array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, domeEbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);

    glGenVertexArrays(1, &sunVao_);
    glGenBuffers(1, &sunVbo_);
    glBindVertexArray(sunVao_);
    glBindBuffer(GL_ARRAY_BUFFER, sunVbo_);
    // Room for the centre and 33 rim points, filled by draw() whenever there is a disc.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>((kSunRim + 2) * sizeof(glm::vec3)), nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);
    glBindVertexArray(0);
}

SkyDome::~SkyDome() {
    GLuint buffers[] = {domeVbo_, domeEbo_, sunVbo_};
    glDeleteBuffers(3, buffers);
    GLuint arrays[] = {domeVao_, sunVao_};
    glDeleteVertexArrays(2, arrays);
}

void SkyDome::draw(const glm::mat4& proj, const glm::mat4& view, const SkyColors& c) {
    program_.use();
    program_.set("uView", view);
    program_.set("uProj", proj);
    program_.set("uTop", c.top);
    program_.set("uHorizon", c.horizon);
    program_.set("uGround", c.ground);
    program_.set("uSunColor", c.sunColor);
    // Uniforms keep their values between frames, so the 0.85 left by the last disc has to be
    // cleared before the dome.
    program_.set("uSunMix", 0.0f);
    glDepthMask(GL_FALSE);
    glBindVertexArray(domeVao_);
    glDrawElements(GL_TRIANGLES, domeIndices_, GL_UNSIGNED_INT, nullptr);
    if (c.sunSize > 0.0f) {
        // The disc: every direction within this angle of the sun.
        float cosRadius = 1.0f - c.sunSize * 0.05f;
        // A size of 1 gives a cosine of 0.95, about 18 degrees from centre to rim. Sizes above 40
        // would leave acos's range, hence the limit.
        float radius = std::acos(std::max(-1.0f, cosRadius));
        // The sun stands where its light comes from, opposite to the way it travels.
        glm::vec3 centre = -glm::normalize(c.sunDir);
        // The cross product below vanishes if both vectors are parallel, so a sun near the zenith
        // or nadir takes the x axis.
        glm::vec3 side = std::abs(centre.y) > 0.99f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        glm::vec3 u = glm::normalize(glm::cross(centre, side)), v = glm::cross(centre, u);
        glm::vec3 fan[kSunRim + 2];
        fan[0] = centre;
        for (int i = 0; i <= kSunRim; ++i) {
            float a = 6.28318531f * static_cast<float>(i) / kSunRim;
            // u and v span the plane across the sun's direction, so each rim point is a unit
            // vector at exactly `radius` from the centre. The last point meets the first and
            // closes the fan.
            fan[i + 1] = std::cos(radius) * centre + std::sin(radius) * (std::cos(a) * u + std::sin(a) * v);
        }
        program_.set("uSunMix", 0.85f);
        glBindVertexArray(sunVao_);
        glBindBuffer(GL_ARRAY_BUFFER, sunVbo_);
        glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof fan, fan);
        glDrawArrays(GL_TRIANGLE_FAN, 0, kSunRim + 2);
    }
    // Clearing the depth buffer obeys this mask too, so leaving it off would stop the next clear
    // from working.
    glDepthMask(GL_TRUE);
}

}  // namespace cl
