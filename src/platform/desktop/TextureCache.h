#pragma once
// The scene's surface textures on the GPU: loaded from content/textures once, mip-mapped, shared
// by every mesh that names them. A texture that is missing or broken is logged once and its
// surfaces drawn in their material's plain colour.

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace cl {

class Engine;
class GlProgram;
class SpotLight;
class Terrain;
struct TerrainLayer;

// A surface texture on the GPU and what the renderer needs to know of its pattern.
struct SurfaceTexture {
    unsigned id = 0;           // 0: none (an empty name, or one that did not load)
    glm::vec3 mean{1.0f};      // its average colour as a factor on the material's (mid grey: 1)
    float size = 0.0f;         // texels along its longer side
    float flatTexels = 1.0f;   // texels a pixel takes in where the pattern has all but averaged out
};

// What get() works out of a texture's pixels (RGBA, rows top first).
SurfaceTexture surfaceTextureOf(int width, int height, const std::vector<unsigned char>& rgba);

// How far away a texture repeated this often a metre still shows its pattern, for a view whose
// pixel covers `metresPerPixel` a metre away; beyond, a surface looks the same drawn in its
// colour times the texture's mean, without a lookup.
float texturedReach(const SurfaceTexture& t, glm::vec2 repeats, float metresPerPixel);

class TextureCache {
public:
    TextureCache() = default;  // needs a current GL context when first used
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Where textures/NAME.png are looked for; changing it drops what was loaded.
    void setContentDir(const std::filesystem::path& dir);
    // Trilinear (between mip levels) or the nearest mip level, bilinear within it.
    void setTrilinear(bool on);

    // The texture for a name; id 0 (none) for an empty name or one that does not load.
    const SurfaceTexture& get(const std::string& name);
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
    bool trilinear_ = true;
    std::unordered_map<std::string, SurfaceTexture> textures_;  // by name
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

// Whether a quality level draws textures at all, and filters between mip levels.
bool texturesAtQuality(int quality);
bool trilinearAtQuality(int quality);

}  // namespace cl
