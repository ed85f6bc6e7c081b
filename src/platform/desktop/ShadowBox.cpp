/*
 * Builds the sun's orthographic view and the test that picks what is drawn into it. fitShadowBox
 * takes the eight corners of the camera's slice into light space, bounds them, snaps the bounds to
 * the texel grid, and derives the matrix and the six planes that touches() reads.
 */
#include "platform/desktop/ShadowBox.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

namespace cl {

// Errs toward true: a sphere just outside a corner can pass all six planes, which costs a needless
// draw but loses no shadow.
bool ShadowBox::touches(glm::vec3 centre, float radius) const {
    for (const glm::vec4& p : planes)
        if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
    return true;
}

ShadowBox fitShadowBox(const glm::mat4& viewProjSlice, glm::vec3 sunDir, int mapSize, float casterReach) {
    ShadowBox box;
    glm::vec3 dir = glm::normalize(sunDir);
    // lookAt needs an up that is not parallel to the light, so a nearly vertical sun takes z.
    glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // Seen from the world's origin along the light, so that whole texels line up from frame to frame.
    glm::mat4 lightView = glm::lookAtLH(glm::vec3(0.0f), dir, up);
    glm::mat4 toWorld = glm::inverse(viewProjSlice);
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (int i = 0; i < 8; ++i) {
        glm::vec4 ndc((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f, 1.0f);
        glm::vec4 w = toWorld * ndc;
        glm::vec3 l(lightView * glm::vec4(glm::vec3(w) / w.w, 1.0f));
        lo = glm::min(lo, l);
        hi = glm::max(hi, l);
    }
    // Rounds up to even metres, at least 2: 13.2 becomes 14. Small changes in extent then keep the
    // texel size.
    auto side = [](float extent) { return std::max(2.0f, std::ceil(extent * 0.5f) * 2.0f); };
    float width = side(hi.x - lo.x), height = side(hi.y - lo.y);
    float n = static_cast<float>(std::max(1, mapSize));
    float tx = width / n, ty = height / n;
    // Centred on the view's box, then moved to whole texels.
    float x0 = std::floor(((lo.x + hi.x) * 0.5f - width * 0.5f) / tx) * tx;
    float y0 = std::floor(((lo.y + hi.y) * 0.5f - height * 0.5f) / ty) * ty;
    float nearZ = lo.z - casterReach, farZ = hi.z + 1.0f;
    box.viewProj = glm::orthoLH_NO(x0, x0 + width, y0, y0 + height, nearZ, farZ) * lightView;
    box.texelMetres = std::max(tx, ty);
    box.depthMetres = farZ - nearZ;
    // Transposed, so that m[i] is a row of the matrix: each clip plane is the last row plus or
    // minus another.
    glm::mat4 m = glm::transpose(box.viewProj);
    const glm::vec4 p[6] = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
    for (int i = 0; i < 6; ++i) box.planes[i] = p[i] / glm::length(glm::vec3(p[i]));
    return box;
}

}  // namespace cl
