#include "platform/desktop/Occlusion.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

namespace cl {

void OcclusionBuffer::begin(const glm::mat4& viewProj, glm::vec3 eye, float aspect) {
    viewProj_ = viewProj;
    eye_ = eye;
    width_ = kWidth;
    const float rows = aspect > 0.0f && std::isfinite(aspect) ? static_cast<float>(kWidth) / aspect : kWidth;
    height_ = std::clamp(static_cast<int>(std::lround(rows)), 1, 4 * kWidth);
    cover_.assign(static_cast<std::size_t>(width_ * height_), 0.0f);
    boxes_ = 0;
}

void OcclusionBuffer::addBox(const glm::mat4& model) {
    if (std::abs(glm::determinant(glm::mat3(model))) < 1.0e-9f) return;  // flat: covers nothing
    // Which faces look at the eye: in the box's own space, where the eye lies past a face's plane.
    const glm::vec3 eye(glm::inverse(model) * glm::vec4(eye_, 1.0f));
    const glm::mat4 toClip = viewProj_ * model;
    bool any = false;
    for (int axis = 0; axis < 3; ++axis) {
        for (float side : {-0.5f, 0.5f}) {
            if (side < 0.0f ? eye[axis] >= side : eye[axis] <= side) continue;
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            glm::vec4 corners[4];
            const float around[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
            for (int i = 0; i < 4; ++i) {
                glm::vec4 p(0.0f, 0.0f, 0.0f, 1.0f);
                p[axis] = side;
                p[u] = around[i][0];
                p[v] = around[i][1];
                corners[i] = toClip * p;
            }
            fillPolygon(corners, 4);
            any = true;
        }
    }
    if (any) ++boxes_;
}

void OcclusionBuffer::fillPolygon(const glm::vec4* corners, int count) {
    // Cut at the near plane (z = -w in clip space): what lies in front of it is not drawn.
    glm::vec4 kept[8];
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const glm::vec4& a = corners[i];
        const glm::vec4& b = corners[(i + 1) % count];
        const float da = a.z + a.w, db = b.z + b.w;
        if (da >= 0.0f) kept[n++] = a;
        if ((da >= 0.0f) != (db >= 0.0f)) kept[n++] = a + (b - a) * (da / (da - db));
    }
    if (n < 3) return;
    glm::vec3 screen[8];
    for (int i = 0; i < n; ++i) {
        const float w = kept[i].w;
        if (w <= 1.0e-6f) return;  // on the eye itself: nothing sensible to draw
        screen[i] = {(kept[i].x / w * 0.5f + 0.5f) * static_cast<float>(width_),
                     (kept[i].y / w * 0.5f + 0.5f) * static_cast<float>(height_), 1.0f / w};
    }
    fillConvex(screen, n);
}

void OcclusionBuffer::fillConvex(const glm::vec3* v, int n) {
    // Its area's sign says which way round the corners go; each edge's function is made positive
    // inside: e(x, y) = ex * x + ey * y + e0.
    float twiceArea = 0.0f;
    for (int i = 0; i < n; ++i) {
        const glm::vec3& a = v[i];
        const glm::vec3& b = v[(i + 1) % n];
        twiceArea += a.x * b.y - b.x * a.y;
    }
    if (!(std::abs(twiceArea) > 1.0e-6f) || !std::isfinite(twiceArea)) return;
    const float turn = twiceArea > 0.0f ? 1.0f : -1.0f;
    struct Edge {
        float ex, ey, e0, margin;
    };
    Edge edges[8];
    for (int i = 0; i < n; ++i) {
        const glm::vec3& from = v[i];
        const glm::vec3& to = v[(i + 1) % n];
        const float ex = -(to.y - from.y) * turn, ey = (to.x - from.x) * turn;
        // A pixel counts only when its whole square is inside: the function is this much larger at
        // the square's centre than at its worst corner.
        edges[i] = {ex, ey, -(ex * from.x + ey * from.y), 0.5f * (std::abs(ex) + std::abs(ey))};
    }
    // 1 / depth is linear across a flat face's picture: its plane through the three corners that
    // span the most area.
    int best = 1;
    float bestArea = 0.0f;
    for (int i = 1; i + 1 < n; ++i) {
        const float a = std::abs((v[i].x - v[0].x) * (v[i + 1].y - v[0].y) - (v[i].y - v[0].y) * (v[i + 1].x - v[0].x));
        if (a > bestArea) {
            bestArea = a;
            best = i;
        }
    }
    if (!(bestArea > 1.0e-6f)) return;
    const glm::vec3 a = v[0], b = v[best], c = v[best + 1];
    const float det = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    const float zx = ((b.z - a.z) * (c.y - a.y) - (c.z - a.z) * (b.y - a.y)) / det;
    const float zy = ((c.z - a.z) * (b.x - a.x) - (b.z - a.z) * (c.x - a.x)) / det;
    const float z0 = a.z - zx * a.x - zy * a.y;
    const float marginZ = 0.5f * (std::abs(zx) + std::abs(zy));
    float zFloor = v[0].z, minX = v[0].x, maxX = v[0].x, minY = v[0].y, maxY = v[0].y;
    for (int i = 1; i < n; ++i) {
        zFloor = std::min(zFloor, v[i].z);
        minX = std::min(minX, v[i].x);
        maxX = std::max(maxX, v[i].x);
        minY = std::min(minY, v[i].y);
        maxY = std::max(maxY, v[i].y);
    }
    // Pixels whose squares lie within the shape's bounds.
    const float x0 = std::max(0.0f, std::ceil(minX)), x1 = std::min(static_cast<float>(width_), std::floor(maxX));
    const float y0 = std::max(0.0f, std::ceil(minY)), y1 = std::min(static_cast<float>(height_), std::floor(maxY));
    if (!(x0 < x1) || !(y0 < y1)) return;
    for (int y = static_cast<int>(y0); y < static_cast<int>(y1); ++y) {
        const float cy = static_cast<float>(y) + 0.5f;
        float* row = cover_.data() + static_cast<std::size_t>(y * width_);
        for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x) {
            const float cx = static_cast<float>(x) + 0.5f;
            bool inside = true;
            for (int i = 0; i < n && inside; ++i) inside = edges[i].ex * cx + edges[i].ey * cy + edges[i].e0 >= edges[i].margin;
            if (!inside) continue;
            const float z = std::max(zFloor, zx * cx + zy * cy + z0 - marginZ);
            row[x] = std::max(row[x], z);
        }
    }
}

bool OcclusionBuffer::hidden(glm::vec3 centre, glm::vec3 extent) const {
    if (boxes_ == 0) return false;
    float minX = 1.0e30f, maxX = -1.0e30f, minY = 1.0e30f, maxY = -1.0e30f, minW = 1.0e30f;
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner = centre + extent * glm::vec3(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
        const glm::vec4 p = viewProj_ * glm::vec4(corner, 1.0f);
        if (p.z + p.w < 0.0f || p.w <= 1.0e-6f) return false;  // reaches the near plane
        const float sx = (p.x / p.w * 0.5f + 0.5f) * static_cast<float>(width_);
        const float sy = (p.y / p.w * 0.5f + 0.5f) * static_cast<float>(height_);
        minX = std::min(minX, sx);
        maxX = std::max(maxX, sx);
        minY = std::min(minY, sy);
        maxY = std::max(maxY, sy);
        minW = std::min(minW, p.w);
    }
    if (!std::isfinite(minX + maxX + minY + maxY)) return false;
    // Every pixel the bounds touch, within the picture.
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    const int x0 = static_cast<int>(std::floor(std::clamp(minX, 0.0f, w)));
    const int x1 = static_cast<int>(std::ceil(std::clamp(maxX, 0.0f, w))) - 1;
    const int y0 = static_cast<int>(std::floor(std::clamp(minY, 0.0f, h)));
    const int y1 = static_cast<int>(std::ceil(std::clamp(maxY, 0.0f, h))) - 1;
    if (x0 > x1 || y0 > y1) return false;  // out of the picture: the view's planes decide
    const float nearest = 1.0f / minW;
    for (int y = y0; y <= y1; ++y) {
        const float* row = cover_.data() + static_cast<std::size_t>(y * width_);
        for (int x = x0; x <= x1; ++x)
            if (!(row[x] > nearest)) return false;
    }
    return true;
}

}  // namespace cl
