#pragma once
// Draws the live scene through its main camera: sky, terrain, meshes, sun and fog. Quality 0 to
// 3 sets the draw distance and the shading detail; meshes are built once per shape and reused.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/desktop/GlShader.h"
#include "platform/desktop/SkyDome.h"

namespace cl {

class Engine;
class Mesh;
class Terrain;

struct RenderStats {
    int meshesDrawn = 0;
    int meshesCulled = 0;
    int triangles = 0;
    int shadowCasters = 0;  // meshes drawn into the shadow map
    int shadowMapSize = 0;  // pixels a side; 0 without shadows
};

// What the sun's shadows cost at a quality level: the map's size, the half width of the box
// around the view that casts them, lookups per pixel (1 one, 2 softened over nine) and whether
// each lookup is filtered.
struct ShadowSettings {
    int mapSize = 0;  // 0: no shadows
    float halfExtent = 0.0f;
    int filter = 0;
    bool smooth = false;
};
ShadowSettings shadowSettingsFor(int quality);

class SceneRenderer {
public:
    SceneRenderer();  // needs a current GL context
    ~SceneRenderer();

    void setQuality(int level) { quality_ = level < 0 ? 0 : (level > 3 ? 3 : level); }
    int quality() const { return quality_; }

    // Draws the scene into the current framebuffer of the given pixel size.
    void render(Engine& engine, int width, int height);
    const RenderStats& stats() const { return stats_; }

private:
    struct CachedMesh {
        std::uint64_t key = 0;
        GlMesh mesh;
        float radius = 0.0f;  // bounding sphere around the local origin
        int triangles = 0;
    };
    struct CachedTerrain {
        std::uint64_t key = 0;
        GlMesh mesh;
    };
    const CachedMesh* meshFor(const Mesh& m, int segments);
    const CachedTerrain* terrainFor(Terrain& t);
    void drawSky(Engine& engine, const glm::mat4& proj, const glm::mat4& view);
    void drawBatch(const GlMesh& mesh, const std::vector<GlInstance>& instances);
    bool prepareShadowMap(int size, bool smooth);
    // The lit program for this many shadow lookups (0 to 2), soft shading or not, and fog (0
    // none, 1 + the fog's mode).
    const GlProgram& litFor(int shadows, bool soft, int fog);

    struct Batch {
        const GlMesh* mesh = nullptr;
        std::vector<GlInstance> opaque, transparent;
        std::vector<GlInstance> casters;  // opaque and inside the sun's box
    };

    std::unordered_map<int, GlProgram> lit_;  // by litFor's choices
    SkyDome sky_;
    GlProgram depth_;
    unsigned shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 0;
    bool shadowSmooth_ = false;
    unsigned instanceVbo_ = 0;
    std::unordered_map<std::uint64_t, Batch> batches_;  // by shape key, kept to reuse their memory
    std::unordered_map<std::uint64_t, CachedMesh> meshes_;     // by shape key
    std::unordered_map<std::uint32_t, CachedTerrain> terrains_;  // by component slot
    int quality_ = 1;
    RenderStats stats_;
};

}  // namespace cl
