#pragma once
// Triangle meshes made on the CPU: the primitive shapes content places, road strips and terrain
// grids. The renderer uploads them; physics can use the same triangles for static colliders.

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace cl::geom {

struct MeshVertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec4 color{1.0f};
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles, counter-clockwise seen from outside

    void append(const MeshData& other);
    glm::vec3 boundsMin() const;
    glm::vec3 boundsMax() const;
};

// All shapes are centred on the origin, y up, with unit size unless given.
MeshData makeBox(glm::vec3 size = glm::vec3(1.0f));
MeshData makePlane(glm::vec2 size = glm::vec2(1.0f), int divisions = 1);  // in x-z, facing +y
MeshData makeCylinder(float radius = 0.5f, float height = 1.0f, int segments = 16);  // along y
MeshData makeSphere(float radius = 0.5f, int segments = 16, int rings = 12);
MeshData makeCapsule(float radius = 0.5f, float height = 2.0f, int segments = 16, int rings = 8);
MeshData makeCone(float radius = 0.5f, float height = 1.0f, int segments = 16);
// A flat strip of the given width through the points (x-z plane at each point's height), with
// texture-free lengthwise shading for a painted centre line left to the material.
MeshData makeRoadStrip(const std::vector<glm::vec3>& points, float width);
// A grid of (cellsX+1) x (cellsZ+1) heights over size.x by size.y metres, centred on the origin,
// coloured per vertex by the caller's function.
MeshData makeHeightGrid(const std::vector<float>& heights, int cellsX, int cellsZ, glm::vec2 size);

}  // namespace cl::geom
