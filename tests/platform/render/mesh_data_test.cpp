/*
 * Builds meshes with the cl::geom functions and checks the raw vertices and indices, with no
 * renderer involved. Both tests pass their meshes through one helper that checks index range and
 * winding, then compare bounds or width with the size asked for. A failed ASSERT in that helper
 * returns only from the helper, so the calling test still goes on to its own checks.
 */
#include <gtest/gtest.h>

#include <functional>
#include <glm/geometric.hpp>

#include "platform/render/MeshData.h"

namespace cl::geom {
namespace {

// Every triangle must face the way its vertices' normals point (outward), or back-face culling
// would eat it; and every index must name a vertex.
void expectOutwardAndValid(const MeshData& m, const char* what) {
    ASSERT_FALSE(m.indices.empty()) << what;
    ASSERT_EQ(m.indices.size() % 3, 0u) << what;
    int wrong = 0;
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        // Runs before the vertices are fetched below, so a bad index ends the check instead of
        // reading past the array.
        for (int k = 0; k < 3; ++k) ASSERT_LT(m.indices[i + k], m.vertices.size()) << what;
        const auto& a = m.vertices[m.indices[i]];
        const auto& b = m.vertices[m.indices[i + 1]];
        const auto& c = m.vertices[m.indices[i + 2]];
        // The winding decides the direction: (0,0,0), (0,0,1), (1,0,0) gives (0,1,0), so that
        // triangle faces up.
        glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        if (glm::length(face) < 1e-9f) continue;  // degenerate at a pole
        // Only the sign matters, so the three normals are summed and not averaged; a face at right
        // angles to them counts as wrong too.
        if (glm::dot(face, a.normal + b.normal + c.normal) <= 0.0f) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << what << ": triangles facing inward";
}

TEST(MeshData, PrimitivesFaceOutwardAndHaveTheirSize) {
    struct Case {
        const char* name;
        std::function<MeshData()> make;
        glm::vec3 min, max;
    };
    // Nine heights make 3 x 3 samples, hence 2 x 2 cells; the highest, 3, is the terrain's
    // expected top.
    std::vector<float> hills = {0, 1, 0, 2, 3, 2, 0, 1, 0};
    const Case cases[] = {
        {"box", [] { return makeBox({2, 3, 4}); }, {-1, -1.5f, -2}, {1, 1.5f, 2}},
        {"plane", [] { return makePlane({10, 6}, 3); }, {-5, 0, -3}, {5, 0, 3}},
        {"cylinder", [] { return makeCylinder(0.5f, 2.0f, 24); }, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"cone", [] { return makeCone(1.0f, 2.0f, 24); }, {-1, -1, -1}, {1, 1, 1}},
        {"sphere", [] { return makeSphere(1.0f, 24, 12); }, {-1, -1, -1}, {1, 1, 1}},
        {"capsule", [] { return makeCapsule(0.5f, 3.0f, 24, 6); }, {-0.5f, -1.5f, -0.5f}, {0.5f, 1.5f, 0.5f}},
        {"terrain", [&] { return makeHeightGrid(hills, 2, 2, {4, 4}); }, {-2, 0, -2}, {2, 3, 2}},
    };
    for (const Case& c : cases) {
        MeshData m = c.make();
        expectOutwardAndValid(m, c.name);
        for (int k = 0; k < 3; ++k) {
            // The tolerance covers round shapes: 24 sides around radius 1 reach at least
            // cos(7.5°), about 0.991, along an axis.
            EXPECT_NEAR(m.boundsMin()[k], c.min[k], 0.02f) << c.name << " axis " << k;
            EXPECT_NEAR(m.boundsMax()[k], c.max[k], 0.02f) << c.name << " axis " << k;
        }
    }
}

TEST(MeshData, RoadStripFollowsItsPointsAtItsWidth) {
    MeshData road = makeRoadStrip({{0, 0, 0}, {0, 0, 10}, {10, 0, 20}}, 8.0f);
    expectOutwardAndValid(road, "road");
    EXPECT_NEAR(glm::distance(road.vertices[0].position, road.vertices[1].position), 8.0f, 1e-4f);
    // Three points give two segments of two triangles each: 2 x 2 x 3 = 12.
    EXPECT_EQ(road.indices.size(), 12u);
    EXPECT_TRUE(makeRoadStrip({{0, 0, 0}}, 8.0f).vertices.empty()) << "one point is no road";
}

}  // namespace
}  // namespace cl::geom
