#pragma once
// What an object looks like: a primitive shape or a shared mesh by name, with a flat material.
// Headless it is plain data; buildMeshData turns the primitives into triangles for the renderer
// (and for anything that needs the road's outline).

#include <cstdint>
#include <vector>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Object.h"
#include "platform/graphics/EnumField.h"

namespace cl {

enum class MeshShape { Box, Cylinder, Sphere, Capsule, Plane, RoadStrip, Asset };
template <>
struct EnumNames<MeshShape> {
    static constexpr std::pair<MeshShape, std::string_view> values[] = {
        {MeshShape::Box, "Box"},         {MeshShape::Cylinder, "Cylinder"},
        {MeshShape::Sphere, "Sphere"},   {MeshShape::Capsule, "Capsule"},
        {MeshShape::Plane, "Plane"},     {MeshShape::RoadStrip, "RoadStrip"},
        {MeshShape::Asset, "Asset"}};
};

struct Material {
    Color color;
    bool useVertexColors = false;     // colours per vertex of a shared mesh instead of `color`
    std::vector<Color> vertexColors;  // for generated shapes: one per vertex, else ignored
    bool emissive = false;            // drawn at full brightness, unlit
    // A surface pattern that lightens and darkens `color` (mid grey leaves it as it is), repeated
    // textureScale times per unit of the shape's uvs: metres on boxes and planes, the road's
    // width across and along a road strip.
    TextureAsset texture;
    glm::vec2 textureScale{1.0f};
};

class Mesh : public Behaviour {
    CL_COMPONENT(Mesh)
public:
    MeshShape shape = MeshShape::Box;
    // Box: full extents. Cylinder/capsule: x = diameter, y = height. Sphere: x = diameter.
    // Plane: x by z. Road strip: unused.
    glm::vec3 size{1.0f};
    int segments = 16;  // round shapes: around the axis
    std::vector<glm::vec3> roadPoints;  // local centre line of a road strip
    float roadWidth = 6.0f;
    MeshAsset mesh;  // shape Asset: a shared mesh by name
    Material material;
    bool billboard = false;  // turned to face the camera when drawn
    bool castShadows = true;
    // Never moves: the renderer may merge it with its neighbours (once it has checked that
    // nothing above the object moves it).
    bool isStatic = false;
    // Metres from the eye beyond which it is not drawn (0: as far as anything is): a small part
    // of a prop repeated a hundred times, a parked car's wheel, needs no triangles where it
    // would be a few pixels under the body.
    float drawDistance = 0.0f;

    void setColor(const Color& c) { material.color = c; }
    void SetEnabled(bool on) { setEnabled(on); }
};

// Triangles in the object's local space, counter-clockwise seen from outside.
struct MeshData {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> indices;
};

// The generated geometry of a primitive; empty for Asset (the renderer loads those by name) and
// for a road strip of fewer than two distinct points.
MeshData buildMeshData(const Mesh& mesh);

}  // namespace cl
