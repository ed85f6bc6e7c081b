/*
 * Binds the graphics components to the names that content uses for them, so that scenes can set
 * their fields and call their switches. Components go into the registry passed in, while plain
 * structs held inside them are registered as records through a free function. The strings are the
 * contract with content: a C++ member can be renamed freely, but changing its string breaks the
 * scenes that use it.
 */
#include "platform/graphics/GraphicsTypes.h"

#include "platform/graphics/Camera.h"
#include "platform/graphics/Environment.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/SpotLight.h"
#include "platform/graphics/Terrain.h"

namespace cl {

void registerGraphicsTypes(TypeRegistry& r) {
    r.add<Camera>("Camera")
        .field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip)
        .field("depth", &Camera::depth)
        .field("clearColor", &Camera::clearColor)
        .op("Enable", &Camera::Enable)
        .op("Disable", &Camera::Disable)
        .op("SetEnabled", &Camera::SetEnabled);

    // Material is no component: it exists as the value of a mesh's "material" field, so it has
    // fields but no ops.
    registerRecord<Material>("Material")
        .field("color", &Material::color)
        .field("useVertexColors", &Material::useVertexColors)
        .field("vertexColors", &Material::vertexColors)
        .field("emissive", &Material::emissive)
        .field("texture", &Material::texture)
        .field("textureScale", &Material::textureScale);
    // Content says "static", which is a C++ keyword, so the member behind it is isStatic. The
    // shape is written by name, from the EnumNames table for MeshShape.
    r.add<Mesh>("Mesh")
        .field("shape", &Mesh::shape)
        .field("size", &Mesh::size)
        .field("segments", &Mesh::segments)
        .field("roadPoints", &Mesh::roadPoints)
        .field("roadWidth", &Mesh::roadWidth)
        .field("mesh", &Mesh::mesh)
        .field("material", &Mesh::material)
        .field("billboard", &Mesh::billboard)
        .field("castShadows", &Mesh::castShadows)
        .field("static", &Mesh::isStatic)
        .field("drawDistance", &Mesh::drawDistance)
        .op("SetEnabled", &Mesh::SetEnabled);

    r.add<SunLight>("SunLight")
        .field("direction", &SunLight::direction)
        .field("color", &SunLight::color)
        .field("intensity", &SunLight::intensity)
        .field("ambientColor", &SunLight::ambientColor)
        .field("ambientIntensity", &SunLight::ambientIntensity)
        .field("castShadows", &SunLight::castShadows)
        .field("priority", &SunLight::priority)
        .op("SetIntensity", &SunLight::SetIntensity);
    // The mode is written as a name from EnumNames<FogMode>, such as "Linear"; a new mode needs an
    // entry there before content can use it.
    r.add<Fog>("Fog")
        .field("color", &Fog::color)
        .field("mode", &Fog::mode)
        .field("start", &Fog::start)
        .field("end", &Fog::end)
        .field("density", &Fog::density)
        .field("priority", &Fog::priority)
        .op("SetEnabled", &Fog::SetEnabled);
    r.add<Sky>("Sky")
        .field("topColor", &Sky::topColor)
        .field("horizonColor", &Sky::horizonColor)
        .field("groundColor", &Sky::groundColor)
        .field("sunSize", &Sky::sunSize)
        .field("priority", &Sky::priority);
    r.add<SpotLight>("SpotLight")
        .field("color", &SpotLight::color)
        .field("intensity", &SpotLight::intensity)
        .field("range", &SpotLight::range)
        .field("angle", &SpotLight::angle)
        .field("onBelowSun", &SpotLight::onBelowSun);

    // One element of the terrain's "layers" list. The order of that list matters, as splat weights
    // refer to a layer by its index.
    registerRecord<TerrainLayer>("TerrainLayer")
        .field("name", &TerrainLayer::name)
        .field("color", &TerrainLayer::color)
        .field("texture", &TerrainLayer::texture)
        .field("textureSize", &TerrainLayer::textureSize);
    // The list lengths follow from the resolutions. With the defaults, heights holds 33 * 33 =
    // 1089 samples, and alphamap with three layers holds 64 * 64 * 3 = 12288 weights.
    r.add<Terrain>("Terrain")
        .field("size", &Terrain::size)
        .field("heightResolution", &Terrain::heightResolution)
        .field("heights", &Terrain::heights)
        .field("alphamapResolution", &Terrain::alphamapResolution)
        .field("layers", &Terrain::layers)
        .field("alphamap", &Terrain::alphamap);
}

}  // namespace cl
