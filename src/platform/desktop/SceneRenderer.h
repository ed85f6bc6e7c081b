#pragma once
// Draws the live scene through its main camera: sky, terrain, meshes, sun and fog. Quality 0 to
// 3 picks a row of the table below; meshes are built once per shape and reused.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/core/Object.h"
#include "platform/desktop/GlShader.h"
#include "platform/desktop/Occlusion.h"
#include "platform/desktop/SkyDome.h"
#include "platform/desktop/StaticBatches.h"
#include "platform/desktop/TextureCache.h"
#include "platform/graphics/Environment.h"

namespace cl {

class Engine;
class Mesh;
class Terrain;

struct RenderStats {
    int meshesDrawn = 0;
    int mergedDrawn = 0;  // of meshesDrawn, drawn from a static chunk
    int meshesCulled = 0;
    int occluded = 0;   // meshes, blocks and parts left out as hidden behind nearer buildings (see OcclusionBuffer)
    int occluders = 0;  // buildings drawn into the occlusion buffer
    int triangles = 0;
    int drawCalls = 0;  // of the scene (the shadow map's included)
    int shadowCasters = 0;  // meshes drawn into the shadow map
    int shadowMapSize = 0;  // pixels a side; 0 without shadows
    int msaaSamples = 0;    // of the picture drawn; 0 without multisampling
    int terrainTriangles = 0;
    float drawDistance = 0.0f;  // metres from the eye where drawing stops
    float fogEnd = 0.0f;        // of a linear fog as drawn; 0 without one
};

// What the sun's shadows cost at a quality level: the map's size, how far into the view they
// reach (the map is fitted around that part of the view), lookups per pixel (1 one, 2 softened
// over nine) and whether each lookup is filtered.
struct ShadowSettings {
    int mapSize = 0;  // 0: no shadows
    float distance = 0.0f;  // metres from the eye
    int filter = 0;
    bool smooth = false;
};

// Everything a quality level changes, in one place. The levels, lowest first:
//
//        draw distance  round shapes  shading  shadows                        fog                 anti-aliasing  terrain
//   0    45 % of far    8 segments    plain    none                           ends where drawing  none           every other height
//                                                                             ends                               sample
//   1    70 %           12            soft     none                           ends where drawing  none           as made
//                                                                             ends
//   2    100 %          16            soft     768 map over the first 45 m    as the scene sets   none           as made
//                                              of the view, one plain
//                                              lookup a pixel
//   3    100 %          24            soft     2048 map over the first 90 m,  as the scene sets   4x multisample twice as fine
//                                              nine filtered lookups
//
// Textures (textureFilterAtQuality) show from quality 1 up: the nearest texel of the nearest mip
// level at 1 and 2, trilinear at 3.
// Draw distance is a share of the camera's far plane. Where drawing stops short of the scene's
// fog, the fog is pulled in to end there, so nothing pops in at a hard edge. Multisampling needs
// the context to offer it (fewer samples, or none, when it offers fewer). Terrain detail is grid
// points per height sample along a side: the coarse grid leaves out every other sample, the fine
// one blends between samples and takes its colours from the ground layers at that spacing.
struct QualitySettings {
    float drawReach = 1.0f;
    int segmentCap = 16;
    bool softShading = true;
    ShadowSettings shadows;
    bool fogToReach = false;
    int msaaSamples = 0;
    float terrainDetail = 1.0f;
};
const QualitySettings& qualitySettingsFor(int quality);
inline ShadowSettings shadowSettingsFor(int quality) { return qualitySettingsFor(quality).shadows; }

// A fog as drawn at a level: the scene's, or pulled in to the draw distance (see fogToReach).
struct FogDrawn {
    FogMode mode;
    glm::vec3 color;
    float start, end, density;
};
FogDrawn fogFor(const Fog& fog, float reach);

class SceneRenderer {
public:
    SceneRenderer();  // needs a current GL context
    ~SceneRenderer();

    void setQuality(int level) { quality_ = level < 0 ? 0 : (level > 3 ? 3 : level); }
    int quality() const { return quality_; }

    // Draws the scene into the current framebuffer of the given pixel size.
    void render(Engine& engine, int width, int height);
    const RenderStats& stats() const { return stats_; }
    // What is held for the quality drawn last: the multisampled picture's samples and the shadow
    // map's side (0: none). A lower quality lets go of what it does not draw.
    std::pair<int, int> heldBuffers() const { return {msaaSamples_, shadowSize_}; }
    // Leaving out what nearer buildings hide (on unless turned off, to compare pictures).
    void setOcclusionCulling(bool on) { occlusionCulling_ = on; }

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
        int triangles = 0;
    };
    const CachedMesh* meshFor(Engine& engine, const Mesh& m, int segments);
    // The unit cube every plain box is drawn from, stretched by its copy's matrix.
    const CachedMesh* unitBoxFor(Engine& engine);
    const CachedTerrain* terrainFor(Terrain& t, float detail);
    // The multisampled picture to draw into (0: the current framebuffer itself).
    unsigned prepareMultisample(int samples, int width, int height);
    void releaseMultisample();
    void drawSky(const Sky* sky, const SunLight* sun, const glm::mat4& proj, const glm::mat4& view);
    void drawBatch(const GlMesh& mesh, const std::vector<GlInstance>& instances);
    bool prepareShadowMap(int size, bool smooth);
    void releaseShadowMap();
    // The lit program for this many shadow lookups (0 to 2), soft shading or not, fog (0
    // none, 1 + the fog's mode), texture (0 none, 1 a mesh's, 2 a terrain's packed layers) and
    // headlights or not.
    const GlProgram& litFor(int shadows, bool soft, int fog, int texture = 0, bool headlight = false);

    struct Batch {
        const GlMesh* mesh = nullptr;
        float radius = 0.0f;  // the mesh's, unscaled
        std::vector<GlInstance> opaque, transparent;
        std::vector<GlInstance> opaqueUnshadowed;  // outside the sun's box, where lookups are dear: drawn without
        std::vector<GlInstance> casters;           // opaque and inside the sun's box
        unsigned texture = 0;                      // 0: none, drawn by the program without a lookup
    };
    // Runs of a static chunk's indices to draw in one call: its parts in view, neighbours merged.
    struct Runs {
        std::vector<int> counts;
        std::vector<const void*> offsets;  // in bytes
        int end = -1;                      // of the last run, in indices
        void clear() {
            counts.clear();
            offsets.clear();
            end = -1;
        }
        void add(int first, int count);
    };
    // What a static chunk draws this frame: into the shadow map, and lit and emissive parts with
    // ([0]) and without ([1]) a shadow lookup.
    struct ChunkDraw {
        const StaticBatches::Chunk* chunk = nullptr;
        unsigned texture = 0;  // its parts' texture; 0: none, or textures are off
        Runs shadow, lit[2], glow[2];
    };
    // Draws one list of every batch and the static chunks' parts with it (`pass` 0: those with
    // a shadow lookup, 1: without), of those with a texture or of those without, nearest copies,
    // batches and chunks first and the few very large shapes (a town's ground) after the rest.
    void drawNearestFirst(std::vector<GlInstance> Batch::*list, int pass, glm::vec3 eye, bool textured = false);
    void drawRuns(const StaticBatches::Chunk& chunk, const Runs& runs, bool emissive);
    // Runs of a mesh's indices as one copy of it, in draw calls of at most kDrawBand triangles.
    void drawInBands(const GlMesh& mesh, const GlInstance& one, const Runs& runs);
    std::vector<int> bandCounts_;             // the call in hand's runs, kept to reuse their memory
    std::vector<const void*> bandOffsets_;
    struct Draw {
        float distance;
        Batch* batch;
        const ChunkDraw* chunk;
    };
    std::vector<Draw> drawOrder_;  // kept to reuse its memory
    std::vector<std::pair<Mesh*, ObjectId>> found_;  // this frame's meshes, kept to reuse its memory
    std::unique_ptr<StaticBatches> statics_;
    struct InView {  // a chunk's part in view this frame
        float distance;
        const StaticBatches::Part* part;
        int list;  // 0, 1: lit or emissive with a shadow lookup; 2, 3: without
    };
    std::vector<InView> inView_;  // kept to reuse its memory
    std::vector<ChunkDraw> chunkDraws_;  // this frame's, one per chunk in view; kept to reuse their memory
    int chunkDrawCount_ = 0;
    // Counts what a draw call handed the driver, and flushes it every kFlushEvery triangles
    // while fewer than kInFlight flushed batches are still being drawn.
    void submitted(long triangles);
    static constexpr long kFlushEvery = 5000;
    // The most triangles one draw call hands the driver, about half a flush: llvmpipe keeps a
    // call's set-up triangles (about half a kilobyte each) until they are drawn, and a flush can
    // only come between calls. A terrain, a car park's cars or a town chunk in one call kept
    // several megabytes waiting.
    static constexpr long kDrawBand = kFlushEvery / 2;
    static constexpr int kInFlight = 2;
    long sinceFlush_ = 0;
    void* inFlight_[kInFlight] = {};  // each batch's fence (a GLsync), done or not; null: none yet

    std::unordered_map<int, GlProgram> lit_;  // by litFor's choices
    SkyDome sky_;
    GlProgram depth_;
    unsigned shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 0;
    unsigned msaaFbo_ = 0, msaaColor_ = 0, msaaDepth_ = 0;
    int msaaSamples_ = 0, msaaWidth_ = 0, msaaHeight_ = 0;
    int maxSamples_ = 0;  // what the context offers
    bool shadowSmooth_ = false;
    unsigned instanceVbo_ = 0;
    std::unordered_map<std::uint64_t, Batch> batches_;  // by shape key, kept to reuse their memory
    std::unordered_map<std::uint64_t, CachedMesh> meshes_;     // by shape key
    std::unordered_map<std::uint32_t, CachedTerrain> terrains_;  // by component slot
    int quality_ = 1;
    bool occlusionCulling_ = true;
    OcclusionBuffer occlusion_;
    // The buildings in view, nearest first, of which the first kOccluders go into the buffer.
    static constexpr std::size_t kOccluders = 128;
    std::vector<std::pair<float, const StaticBatches::Occluder*>> occluders_;  // kept to reuse its memory
    RenderStats stats_;
    TextureCache textures_;
};

}  // namespace cl
