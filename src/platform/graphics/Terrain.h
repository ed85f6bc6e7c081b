#pragma once
// A height-field ground with painted ground layers (grass, dirt, gravel, ...). The object's
// position is the terrain's (0, 0) corner; it spans size.x along +x and size.z along +z.
//
// Heights: heightResolution × heightResolution samples, 0..1 of size.y, row-major with z as the
// row. Splat map: alphamapResolution × alphamapResolution cells with one weight per layer.
// Content may leave either list empty (flat ground, first layer everywhere); lists of the wrong
// length are fixed up with a warning the first time the terrain is used, never read past.

#include <string>
#include <vector>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Object.h"

namespace cl {

struct TerrainLayer {
    std::string name;  // "grass", "dirt", "gravel"
    Color color;
    TextureAsset texture;     // its pattern over `color`, as a mesh's material has one
    float textureSize = 4.0f;  // metres one copy of the texture covers
};

// A block of the splat map: width × height cells, `layers` weights each.
struct SplatMap {
    int width = 0, height = 0, layers = 0;
    std::vector<float> weights;  // ((y * width) + x) * layers + layer

    float& at(int x, int y, int layer) { return weights[index(x, y, layer)]; }
    float at(int x, int y, int layer) const { return weights[index(x, y, layer)]; }
    std::size_t index(int x, int y, int layer) const {
        return (static_cast<std::size_t>(y) * width + x) * layers + layer;
    }
};

class Terrain : public Behaviour {
    CL_COMPONENT(Terrain)
public:
    glm::vec3 size{500.0f, 60.0f, 500.0f};
    int heightResolution = 33;
    std::vector<float> heights;
    int alphamapResolution = 64;
    std::vector<TerrainLayer> layers;
    std::vector<float> alphamap;

    int alphamapWidth() const { return clampedRes(alphamapResolution); }
    int alphamapHeight() const { return clampedRes(alphamapResolution); }
    int alphamapLayers() const { return static_cast<int>(layers.size()); }

    // The block of cells from (x, y), width × height. A block reaching outside the map is cut to
    // the map (with a warning); nothing is read out of range.
    SplatMap getAlphamaps(int x, int y, int width, int height);
    // Writes a block back with its corner at (x, y); parts outside the map, or a block with a
    // different layer count, are refused with a warning.
    bool setAlphamaps(int x, int y, const SplatMap& block);
    // One cell's weight; 0 outside the map.
    float weight(int x, int y, int layer);

    // Ground height (world y) at world x, z, bilinear between samples; clamped at the edges.
    float heightAt(float worldX, float worldZ);
    // Height sample (0..1) at grid point (i, j); 0 outside the grid.
    float sample(int i, int j);
    void setHeights(std::vector<float> normalized);

    // Colour of the ground at a cell: the layers' colours mixed by their weights.
    Color groundColor(int x, int y);

private:
    static int clampedRes(int r) { return r < 1 ? 1 : (r > 4096 ? 4096 : r); }
    void fixUp();  // makes the lists match the resolutions
};

}  // namespace cl
