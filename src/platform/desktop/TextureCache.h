#pragma once
// The scene's surface textures on the GPU: loaded from content/textures once, mip-mapped, shared
// by every mesh that names them. A texture that is missing or broken is logged once and its
// surfaces drawn in their material's plain colour.

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec4.hpp>

namespace cl {

class Engine;
class GlProgram;
class SpotLight;
class Terrain;
struct TerrainLayer;

// How a texture is read between its texels: every one mip-mapped.
enum class TextureFilter {
    Nearest,    // the nearest texel of the nearest mip level
    Trilinear,  // four texels of each of the two nearest levels
};

class TextureCache {
public:
    TextureCache() = default;  // needs a current GL context when first used
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Where textures/NAME.png are looked for; changing it drops what was loaded.
    void setContentDir(const std::filesystem::path& dir);
    void setFilter(TextureFilter filter);

    // The GL texture for a name; 0 (none) for an empty name or one that does not load.
    unsigned get(const std::string& name);
    // A terrain's ground layers packed into one texture, a layer's pattern (its brightness) in
    // each of the four channels, so that the ground takes a single lookup a pixel however its
    // layers blend. Layers past the fourth, and those without a texture, are mid grey; 0 (none)
    // when no layer's texture loads.
    unsigned terrainLayers(const std::vector<TerrainLayer>& layers);

private:
    struct Loaded;
    bool load(const std::string& name, int& width, int& height, std::vector<unsigned char>& rgba);
    unsigned upload(int width, int height, const std::vector<unsigned char>& rgba);
    void release();

    std::filesystem::path dir_;
    TextureFilter filter_ = TextureFilter::Trilinear;
    std::unordered_map<std::string, unsigned> textures_;  // by name; 0: did not load
    std::unordered_map<std::string, unsigned> terrains_;  // by the layers' names
};

// The engine's content folder; empty (every texture mid grey) when it has none installed.
std::filesystem::path contentDirOf(Engine& engine);

// A terrain's packed texture in its vertices: metres one copy covers (its first textured layer's),
// and a splat cell's weights of the first four layers, adding up to 1 (0 when it has no texture).
float terrainTextureSize(const Terrain& t);
glm::vec4 terrainSplat(Terrain& t, int x, int y);

// A spot light's place, aim, colour and cone as the lit shader's uniforms.
void setHeadlight(const GlProgram& lit, const SpotLight& light);

// Whether a quality level draws textures at all, and how it reads them.
bool texturesAtQuality(int quality);
TextureFilter textureFilterAtQuality(int quality);

}  // namespace cl
