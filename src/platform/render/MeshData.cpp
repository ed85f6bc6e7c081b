/*
 * Builds triangle meshes in memory as a vertex list plus an index list, wound counter-clockwise
 * seen from the front and coloured white. The makers are free functions that return a new mesh and
 * share no state, but some lean on others: the plane is a height grid of zeros, the capsule starts
 * as a sphere, and the box faces and capsule wall go through one quad helper. Segment, ring and
 * cell counts that are too small are raised to the least that still gives a shape, while a road
 * with fewer than two points comes back empty.
 */
#include "platform/render/MeshData.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

namespace cl::geom {

// The other mesh's indices count from its own first vertex, so they are shifted by the vertex
// count held before the insert: onto a box of 24 vertices, an added index 0 becomes 24.
void MeshData::append(const MeshData& other) {
    auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    for (std::uint32_t i : other.indices) indices.push_back(base + i);
}

// The search starts from the largest float so that the first vertex replaces it. An empty mesh
// would return that start value, so it gives zero instead.
glm::vec3 MeshData::boundsMin() const {
    glm::vec3 m(std::numeric_limits<float>::max());
    for (auto& v : vertices) m = glm::min(m, v.position);
    return vertices.empty() ? glm::vec3(0.0f) : m;
}

glm::vec3 MeshData::boundsMax() const {
    // lowest() is the most negative float; min() would be the smallest positive one and would win
    // over a mesh lying wholly below zero.
    glm::vec3 m(std::numeric_limits<float>::lowest());
    for (auto& v : vertices) m = glm::max(m, v.position);
    return vertices.empty() ? glm::vec3(0.0f) : m;
}

namespace {

// The corners must run counter-clockwise seen from the side n points to, because the two triangles
// a-b-c and a-c-d keep that order. The normal is stored as given, not worked out from the corners.
void quad(MeshData& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n) {
    auto base = static_cast<std::uint32_t>(m.vertices.size());
    for (glm::vec3 p : {a, b, c, d}) m.vertices.push_back({p, n, glm::vec4(1.0f)});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

}  // namespace

// Six quads make 24 vertices and 36 indices. A new or edited face must list its corners
// counter-clockwise from outside, or it will face inward.
MeshData makeBox(glm::vec3 size) {
    MeshData m;
    glm::vec3 h = size * 0.5f;
    // Each face with its own vertices, so edges stay sharp under flat shading.
    quad(m, {-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, {0, 0, 1});
    quad(m, {h.x, -h.y, -h.z}, {-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {0, 0, -1});
    quad(m, {h.x, -h.y, h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {1, 0, 0});
    quad(m, {-h.x, -h.y, -h.z}, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z}, {-1, 0, 0});
    quad(m, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z}, {0, 1, 0});
    quad(m, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z}, {0, -1, 0});
    return m;
}

MeshData makePlane(glm::vec2 size, int divisions) {
    divisions = std::max(1, divisions);
    // A grid of n cells a side has n + 1 points a side: one division needs 4 heights, four
    // divisions need 25.
    std::vector<float> flat(static_cast<std::size_t>((divisions + 1) * (divisions + 1)), 0.0f);
    return makeHeightGrid(flat, divisions, divisions, size);
}

// Each segment owns ten vertices, four for the wall and six for its two cap slices, so 16 segments
// give 160. Wall normals point out from the axis and agree between neighbours, which shades the
// wall round, while the separate cap vertices keep the rims sharp.
MeshData makeCylinder(float radius, float height, int segments) {
    segments = std::max(3, segments);
    MeshData m;
    float h = height * 0.5f;
    for (int i = 0; i < segments; ++i) {
        float a0 = glm::two_pi<float>() * i / segments, a1 = glm::two_pi<float>() * (i + 1) / segments;
        glm::vec3 p0(std::cos(a0) * radius, 0, std::sin(a0) * radius);
        glm::vec3 p1(std::cos(a1) * radius, 0, std::sin(a1) * radius);
        auto base = static_cast<std::uint32_t>(m.vertices.size());
        glm::vec3 n0 = glm::normalize(p0), n1 = glm::normalize(p1);
        m.vertices.push_back({p0 + glm::vec3(0, -h, 0), n0, glm::vec4(1)});
        m.vertices.push_back({p1 + glm::vec3(0, -h, 0), n1, glm::vec4(1)});
        m.vertices.push_back({p1 + glm::vec3(0, h, 0), n1, glm::vec4(1)});
        m.vertices.push_back({p0 + glm::vec3(0, h, 0), n0, glm::vec4(1)});
        // The angle turns from +x towards +z, so p0 low, p1 low, p1 high would run clockwise seen
        // from outside; the last two are swapped to face the wall outward.
        m.indices.insert(m.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
        // Caps.
        auto c = static_cast<std::uint32_t>(m.vertices.size());
        m.vertices.push_back({{0, h, 0}, {0, 1, 0}, glm::vec4(1)});
        m.vertices.push_back({p0 + glm::vec3(0, h, 0), {0, 1, 0}, glm::vec4(1)});
        m.vertices.push_back({p1 + glm::vec3(0, h, 0), {0, 1, 0}, glm::vec4(1)});
        m.vertices.push_back({{0, -h, 0}, {0, -1, 0}, glm::vec4(1)});
        m.vertices.push_back({p0 + glm::vec3(0, -h, 0), {0, -1, 0}, glm::vec4(1)});
        m.vertices.push_back({p1 + glm::vec3(0, -h, 0), {0, -1, 0}, glm::vec4(1)});
        m.indices.insert(m.indices.end(), {c, c + 2, c + 1, c + 3, c + 4, c + 5});
    }
    return m;
}

MeshData makeCone(float radius, float height, int segments) {
    segments = std::max(3, segments);
    MeshData m;
    float h = height * 0.5f;
    for (int i = 0; i < segments; ++i) {
        float a0 = glm::two_pi<float>() * i / segments, a1 = glm::two_pi<float>() * (i + 1) / segments;
        glm::vec3 p0(std::cos(a0) * radius, -h, std::sin(a0) * radius);
        glm::vec3 p1(std::cos(a1) * radius, -h, std::sin(a1) * radius);
        glm::vec3 tip(0, h, 0);
        // One normal serves the whole side triangle, so a cone shows flat facets. The order of the
        // cross product makes it point outward, matching the winding of the indices below.
        glm::vec3 n = glm::normalize(glm::cross(tip - p0, p1 - p0));
        auto base = static_cast<std::uint32_t>(m.vertices.size());
        m.vertices.push_back({p0, n, glm::vec4(1)});
        m.vertices.push_back({p1, n, glm::vec4(1)});
        m.vertices.push_back({tip, n, glm::vec4(1)});
        m.vertices.push_back({{0, -h, 0}, {0, -1, 0}, glm::vec4(1)});
        m.vertices.push_back({p0, {0, -1, 0}, glm::vec4(1)});
        m.vertices.push_back({p1, {0, -1, 0}, glm::vec4(1)});
        m.indices.insert(m.indices.end(), {base, base + 2, base + 1, base + 3, base + 4, base + 5});
    }
    return m;
}

// Vertices lie in rows from the top pole down, each with segments + 1 entries. The last column
// repeats the first position, so a row needs no wrap-around when it is indexed: 16 segments and 12
// rings give 17 x 13 = 221 vertices.
MeshData makeSphere(float radius, int segments, int rings) {
    segments = std::max(3, segments);
    rings = std::max(2, rings);
    MeshData m;
    for (int r = 0; r <= rings; ++r) {
        float v = glm::pi<float>() * r / rings;
        for (int s = 0; s <= segments; ++s) {
            float u = glm::two_pi<float>() * s / segments;
            glm::vec3 n(std::sin(v) * std::cos(u), std::cos(v), std::sin(v) * std::sin(u));
            m.vertices.push_back({n * radius, n, glm::vec4(1)});
        }
    }
    auto row = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(rings); ++r) {
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            std::uint32_t a = r * row + s, b = a + row;
            // The rings at the poles are single points: skip the triangles that collapse there.
            if (r != 0) m.indices.insert(m.indices.end(), {a, a + 1, b});
            if (r + 1 != static_cast<std::uint32_t>(rings)) m.indices.insert(m.indices.end(), {a + 1, b + 1, b});
        }
    }
    return m;
}

MeshData makeCapsule(float radius, float height, int segments, int rings) {
    // The height includes both caps, as physics capsules are given.
    float body = std::max(0.0f, height - 2.0f * radius);
    // A sphere split at its equator, the halves pushed apart and joined by a wall.
    segments = std::max(3, segments);
    // Doubling keeps the ring count even, so one ring falls at the middle of the sphere; rings
    // therefore counts those of one cap.
    rings = std::max(1, rings) * 2;
    MeshData m = makeSphere(radius, segments, rings);
    // With radius 0.5 and height 2 the body is 1, so the poles move from 0.5 to 1 and from -0.5 to
    // -1, which is half the height each way.
    for (auto& v : m.vertices) v.position.y += v.position.y > 0 || (v.position.y == 0 && v.normal.y > 0) ? body * 0.5f : -body * 0.5f;
    if (body > 0.0f) {
        for (int i = 0; i < segments; ++i) {
            float a0 = glm::two_pi<float>() * i / segments, a1 = glm::two_pi<float>() * (i + 1) / segments;
            glm::vec3 n0(std::cos(a0), 0, std::sin(a0)), n1(std::cos(a1), 0, std::sin(a1));
            quad(m, n0 * radius + glm::vec3(0, -body * 0.5f, 0), n0 * radius + glm::vec3(0, body * 0.5f, 0),
                 n1 * radius + glm::vec3(0, body * 0.5f, 0), n1 * radius + glm::vec3(0, -body * 0.5f, 0), n0);
            // quad gave all four corners n0; the last two it pushed lie on the n1 edge, and their
            // own normal lets the wall shade round.
            m.vertices[m.vertices.size() - 2].normal = n1;
            m.vertices[m.vertices.size() - 1].normal = n1;
        }
    }
    return m;
}

MeshData makeRoadStrip(const std::vector<glm::vec3>& points, float width) {
    MeshData m;
    if (points.size() < 2) return m;
    float h = width * 0.5f;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The direction at a point runs from the previous point to the next, which turns the edge
        // evenly through a bend. The end points stand in for their missing neighbour.
        glm::vec3 prev = points[i == 0 ? 0 : i - 1], next = points[std::min(i + 1, points.size() - 1)];
        glm::vec3 dir = next - prev;
        dir.y = 0;
        // Coinciding points, or points straight above each other, leave no level direction to
        // normalize, so +z is used.
        if (glm::length(dir) < 1e-6f) dir = {0, 0, 1};
        dir = glm::normalize(dir);
        glm::vec3 side(dir.z, 0, -dir.x);  // to the right of the direction of travel
        m.vertices.push_back({points[i] - side * h, {0, 1, 0}, glm::vec4(1)});
        m.vertices.push_back({points[i] + side * h, {0, 1, 0}, glm::vec4(1)});
    }
    for (std::uint32_t i = 0; i + 1 < points.size(); ++i) {
        // Each point added two vertices, so point i starts at 2i; three points give 6 vertices and
        // 4 triangles, facing up.
        std::uint32_t a = i * 2;
        m.indices.insert(m.indices.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
    }
    return m;
}

MeshData makeHeightGrid(const std::vector<float>& heights, int cellsX, int cellsZ, glm::vec2 size) {
    MeshData m;
    cellsX = std::max(1, cellsX);
    cellsZ = std::max(1, cellsZ);
    const auto nx = static_cast<std::size_t>(cellsX + 1), nz = static_cast<std::size_t>(cellsZ + 1);
    // Heights are stored row by row along x. A list that is too short reads as zero for the rest,
    // not past its end.
    auto height = [&](std::size_t x, std::size_t z) {
        std::size_t i = z * nx + x;
        return i < heights.size() ? heights[i] : 0.0f;
    };
    float dx = size.x / cellsX, dz = size.y / cellsZ;
    for (std::size_t z = 0; z < nz; ++z) {
        for (std::size_t x = 0; x < nx; ++x) {
            // At the border a missing neighbour is replaced by the vertex itself.
            float hl = height(x > 0 ? x - 1 : x, z), hr = height(std::min(x + 1, nx - 1), z);
            float hd = height(x, z > 0 ? z - 1 : z), hu = height(x, std::min(z + 1, nz - 1));
            // The slope comes from the neighbours on both sides: with square cells of 1, heights 0
            // and 2 left and right give (-2, 2, 0), a normal leaning 45 degrees towards the low
            // side.
            glm::vec3 n = glm::normalize(glm::vec3(hl - hr, 2.0f * std::min(dx, dz), hd - hu));
            glm::vec3 p(-size.x * 0.5f + dx * x, height(x, z), -size.y * 0.5f + dz * z);
            m.vertices.push_back({p, n, glm::vec4(1)});
        }
    }
    for (std::uint32_t z = 0; z < static_cast<std::uint32_t>(cellsZ); ++z) {
        for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(cellsX); ++x) {
            std::uint32_t a = z * static_cast<std::uint32_t>(nx) + x, b = a + static_cast<std::uint32_t>(nx);
            m.indices.insert(m.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    return m;
}

}  // namespace cl::geom
