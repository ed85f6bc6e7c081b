// The generated shapes must face outward, or back-face culling would hide them.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/graphics/Mesh.h"

namespace cl {
namespace {

TEST(MeshWinding, EveryGeneratedShapeFacesOutwardAndIndexesItsVertices) {
    struct Case {
        const char* name;
        MeshShape shape;
        glm::vec3 size;
    };
    const Case cases[] = {
        {"box", MeshShape::Box, {2, 3, 4}},        {"cylinder", MeshShape::Cylinder, {1, 2, 1}},
        {"sphere", MeshShape::Sphere, {2, 2, 2}},  {"capsule", MeshShape::Capsule, {1, 3, 1}},
        {"plane", MeshShape::Plane, {10, 1, 6}},   {"road", MeshShape::RoadStrip, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        Mesh mesh;
        mesh.shape = c.shape;
        mesh.size = c.size;
        mesh.segments = 24;
        // The points bend after the first leg, so the road row also covers a strip that changes
        // direction.
        mesh.roadPoints = {{0, 0, 0}, {0, 0, 10}, {10, 0, 20}};
        MeshData m = buildMeshData(mesh);
        ASSERT_FALSE(m.indices.empty()) << c.name;
        ASSERT_EQ(m.indices.size() % 3, 0u) << c.name;
        ASSERT_EQ(m.normals.size(), m.positions.size()) << c.name;
        // Bad triangles are counted instead of failing at the first, so the message tells how much
        // of a shape is wrong.
        int inward = 0;
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            // An index past the end stops the test before it is used to read positions and normals
            // below.
            for (int k = 0; k < 3; ++k) ASSERT_LT(m.indices[i + k], m.positions.size()) << c.name;
            std::uint32_t a = m.indices[i], b = m.indices[i + 1], d = m.indices[i + 2];
            glm::vec3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[d] - m.positions[a]);
            // A triangle without area has no facing, so its dot product would be 0 and count as
            // inward.
            if (glm::length(face) < 1e-6f) continue;  // collapsed at a pole
            // Zero counts as inward too: a face at right angles to its normals is as wrong as a
            // reversed one.
            if (glm::dot(face, m.normals[a] + m.normals[b] + m.normals[d]) <= 0.0f) ++inward;
        }
        EXPECT_EQ(inward, 0) << c.name << ": triangles facing inward";
    }
}

}  // namespace
}  // namespace cl
