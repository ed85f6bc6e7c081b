/*
 * Generates triangles for the primitive shapes and road strips. Each helper appends to the same
 * MeshData and offsets its indices by the vertices already there, so a shape can be put together
 * from several calls, as a cylinder is from a side and two caps. Round shapes first build a
 * profile of rings, which is then swept about the y axis. Positions, normals and uvs grow in step,
 * one of each per vertex, and the winding of every helper agrees with its normals.
 */
#include "platform/graphics/Mesh.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace cl {
namespace {

constexpr float kPi = 3.14159265358979f;

void quad(MeshData& m, glm::vec3 c, glm::vec3 u, glm::vec3 v) {
    // Face centred at c spanning ±u, ±v; its normal is u × v. Its uvs are in metres from the
    // (-u, -v) corner, so a texture keeps its size on a face of any size.
    auto base = static_cast<std::uint32_t>(m.positions.size());
    glm::vec3 n = glm::normalize(glm::cross(u, v));
    glm::vec3 corners[4] = {c - u - v, c + u - v, c + u + v, c - u + v};
    float w = 2.0f * glm::length(u), h = 2.0f * glm::length(v);
    glm::vec2 uv[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    for (int i = 0; i < 4; ++i) {
        m.positions.push_back(corners[i]);
        m.normals.push_back(n);
        m.uvs.push_back(uv[i]);
    }
    // Both triangles run counter-clockwise about n, so swapping u and v at a call turns the face
    // and its normal round together.
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

void box(MeshData& m, glm::vec3 h) {
    // The order of u and v makes each normal point outwards: here (0, 0, -h.z) × (0, h.y, 0) =
    // (h.y * h.z, 0, 0), which is +x. The faces share no vertices, which keeps the edges sharp.
    quad(m, {h.x, 0, 0}, {0, 0, -h.z}, {0, h.y, 0});
    quad(m, {-h.x, 0, 0}, {0, 0, h.z}, {0, h.y, 0});
    quad(m, {0, h.y, 0}, {h.x, 0, 0}, {0, 0, -h.z});
    quad(m, {0, -h.y, 0}, {h.x, 0, 0}, {0, 0, h.z});
    quad(m, {0, 0, h.z}, {h.x, 0, 0}, {0, h.y, 0});
    quad(m, {0, 0, -h.z}, {-h.x, 0, 0}, {0, h.y, 0});
}

// A surface of revolution about +y through the profile (radius, height, normal) rings.
void lathe(MeshData& m, const std::vector<glm::vec3>& profile, int seg) {
    auto base = static_cast<std::uint32_t>(m.positions.size());
    for (std::size_t r = 0; r < profile.size(); ++r) {
        // One vertex more than there are segments: the last repeats the first position with u = 1
        // instead of 0, so a texture closes at the seam rather than running backwards across the
        // final segment.
        for (int s = 0; s <= seg; ++s) {
            float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(seg);
            float ca = std::cos(a), sa = std::sin(a);
            glm::vec3 p = profile[r];
            m.positions.push_back({p.x * ca, p.y, p.x * sa});
            // profile z holds the normal's vertical share; the rest points outwards
            float horiz = std::sqrt(std::max(0.0f, 1.0f - p.z * p.z));
            m.normals.push_back({horiz * ca, p.z, horiz * sa});
            m.uvs.push_back({static_cast<float>(s) / seg, static_cast<float>(r) / (profile.size() - 1)});
        }
    }
    auto ring = static_cast<std::uint32_t>(seg + 1);
    for (std::uint32_t r = 0; r + 1 < profile.size(); ++r) {
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(seg); ++s) {
            std::uint32_t a = base + r * ring + s, b = a + 1, c = a + ring, d = c + 1;
            m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
        }
    }
}

// The cap has its own rim vertices, since its normals are vertical while those of the side it
// meets are horizontal. The winding is swapped for a cap that faces down.
void disc(MeshData& m, float radius, float y, bool up, int seg) {
    auto centre = static_cast<std::uint32_t>(m.positions.size());
    glm::vec3 n{0, up ? 1.0f : -1.0f, 0};
    m.positions.push_back({0, y, 0});
    m.normals.push_back(n);
    m.uvs.push_back({0.5f, 0.5f});
    for (int s = 0; s <= seg; ++s) {
        float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(seg);
        m.positions.push_back({radius * std::cos(a), y, radius * std::sin(a)});
        m.normals.push_back(n);
        m.uvs.push_back({0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(seg); ++s) {
        std::uint32_t a = centre + 1 + s, b = a + 1;
        if (up) m.indices.insert(m.indices.end(), {centre, b, a});
        else m.indices.insert(m.indices.end(), {centre, a, b});
    }
}

// Rings of a sphere part from latitude lat0 to lat1 (radians, -pi/2 .. pi/2), shifted up by dy.
void sphereRings(std::vector<glm::vec3>& profile, float r, float lat0, float lat1, int rings, float dy) {
    // Adds rings + 1 entries, both end latitudes included, going upwards when lat0 is below lat1
    // as lathe needs.
    for (int i = 0; i <= rings; ++i) {
        float lat = lat0 + (lat1 - lat0) * static_cast<float>(i) / static_cast<float>(rings);
        float c = std::cos(lat);
        if (std::abs(c) < 1e-6f) c = 0.0f;  // the poles close exactly
        profile.push_back({r * c, dy + r * std::sin(lat), std::sin(lat)});
    }
}

void road(MeshData& m, const std::vector<glm::vec3>& in, float width) {
    std::vector<glm::vec3> pts;
    // Points within 1e-4 of the last one kept are dropped, as they would give segments of no
    // length.
    for (const glm::vec3& p : in)
        if (pts.empty() || glm::distance(pts.back(), p) > 1e-4f) pts.push_back(p);
    if (pts.size() < 2) return;
    float half = std::abs(width) * 0.5f;
    float along = 0.0f;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        // Side direction from the averaged tangent, flat on the ground.
        glm::vec3 t = pts[std::min(i + 1, pts.size() - 1)] - pts[i == 0 ? 0 : i - 1];
        t.y = 0.0f;
        // No flat direction is left where the road goes straight up or the neighbours on both
        // sides coincide; normalizing zero would give NaN, so +z stands in.
        if (glm::length(t) < 1e-6f) t = {0, 0, 1};
        t = glm::normalize(t);
        // To the right of travel: a tangent of +z gives a side of +x. Each point thus adds its
        // left vertex at 2 * i and its right one at 2 * i + 1, which the indices below rely on.
        glm::vec3 side{t.z, 0.0f, -t.x};
        if (i > 0) along += glm::distance(pts[i], pts[i - 1]);
        m.positions.push_back(pts[i] - side * half);
        m.positions.push_back(pts[i] + side * half);
        m.normals.insert(m.normals.end(), 2, glm::vec3{0, 1, 0});
        // Length is measured in road widths, so 12 units along a road 6 wide gives v = 2. The
        // floor keeps a road of zero width from dividing by zero.
        m.uvs.push_back({0.0f, along / std::max(half * 2.0f, 1e-3f)});
        m.uvs.push_back({1.0f, along / std::max(half * 2.0f, 1e-3f)});
    }
    for (std::uint32_t i = 0; i + 1 < pts.size(); ++i) {
        std::uint32_t l0 = 2 * i, r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
        m.indices.insert(m.indices.end(), {l0, l1, r0, r0, l1, r1});
    }
}

}  // namespace

MeshData buildMeshData(const Mesh& mesh) {
    MeshData m;
    int seg = std::clamp(mesh.segments, 3, 256);
    // A negative extent would put faces on the opposite side with their normals pointing inwards.
    glm::vec3 s = glm::abs(mesh.size);
    switch (mesh.shape) {
        case MeshShape::Box: box(m, s * 0.5f); break;
        case MeshShape::Plane: quad(m, {0, 0, 0}, {s.x * 0.5f, 0, 0}, {0, 0, -s.z * 0.5f}); break;
        case MeshShape::Cylinder: {
            float r = s.x * 0.5f, h = s.y * 0.5f;
            lathe(m, {{r, -h, 0}, {r, h, 0}}, seg);
            disc(m, r, h, true, seg);
            disc(m, r, -h, false, seg);
            break;
        }
        case MeshShape::Sphere: {
            std::vector<glm::vec3> p;
            sphereRings(p, s.x * 0.5f, -kPi / 2, kPi / 2, std::max(2, seg / 2), 0.0f);
            lathe(m, p, seg);
            break;
        }
        case MeshShape::Capsule: {
            // The height includes both caps: size x = 1, y = 2 gives r = 0.5 and h = 0.5. A height
            // below the diameter leaves h at 0, and the capsule becomes a sphere.
            float r = s.x * 0.5f, h = std::max(s.y * 0.5f - r, 0.0f);
            std::vector<glm::vec3> p;
            int rings = std::max(2, seg / 4);
            sphereRings(p, r, -kPi / 2, 0.0f, rings, -h);
            // Both halves add a ring at the equator, one at -h and one at h; the band lathe draws
            // between them is the straight side.
            sphereRings(p, r, 0.0f, kPi / 2, rings, h);
            lathe(m, p, seg);
            break;
        }
        case MeshShape::RoadStrip: road(m, mesh.roadPoints, mesh.roadWidth); break;
        case MeshShape::Asset: break;
    }
    return m;
}

}  // namespace cl
