#pragma once
// Meshes that never move, merged: the town's buildings, kerbs, pavements and lamps are baked
// into one vertex buffer per block of ground and texture, in world space with their colours and
// final texture coordinates in the vertices, so a street of a thousand parts is a handful of draws and the frame does no per-part
// work for them. A mesh joins when its content marks it `static` (a promise that no code moves it)
// and, to catch a mark put in the wrong place, nothing from its object up to the root runs
// per-frame code or is moved by physics or an animation (see movesObject). Built as the meshes
// are first seen; a block is built again when one of its parts is hidden, shown, destroyed or
// changes colour.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Object.h"
#include "platform/content/TypeRegistry.h"
#include "platform/desktop/GlShader.h"

namespace cl {

class Engine;
class Mesh;

// A mesh's triangles as the renderer draws them: vertices in the object's space, colours from
// its material (or its model's or its own per-vertex colours when it uses those).
struct GlGeometry {
    std::vector<GlVertex> vertices;
    std::vector<std::uint32_t> indices;
    float radius = 0.0f;  // bounding sphere around the local origin
};
GlGeometry glGeometryOf(Engine& engine, const Mesh& mesh, int segments);

// The largest of a matrix's stretches along its three axes: a bounding sphere's radius grows by it.
float largestScale(const glm::mat4& model);

// A shape whose bounding sphere is wider than this (a town's ground) is larger than the town's
// blocks: it is not merged into one, and it is drawn after the rest whatever its distance.
inline constexpr float kWiderThanABlock = 60.0f;

// True when a component may move its object (and so everything below it): one that runs
// per-frame code, a physics body, or an animation or cinematic.
bool movesObject(const Component& component);

// Whether a shown, enabled mesh with nothing above it that moves it may be merged: marked
// static, opaque, not turned to the eye, and not round (round shapes drop detail with distance,
// which a merged chunk cannot).
bool mergeable(const Mesh& mesh);

// A merged box is an occluder when it is at least this wide along each of its sides, in metres.
inline constexpr float kOccluderSide = 2.0f;

class StaticBatches {
public:
    // A block's merged meshes, their triangles by kind in four runs: emissive casting shadows,
    // lit casting, lit not casting, emissive not casting. So the shadow map draws the first two
    // runs, the lit pass the middle two and the emissive pass the outer ones.
    struct Part {  // one mesh's triangles in the chunk, culled on its own
        glm::vec3 centre{0.0f};
        float radius = 0.0f;
        int first = 0, count = 0;  // in the chunk's indices
        int kind = 0;              // its run
        float reach = 0.0f;        // its mesh's draw distance (0: no limit)
        glm::vec3 extent{0.0f};    // half its bounds' size along each axis, about `centre`
    };
    // A large plain box among the parts (a building), which hides what is behind it.
    struct Occluder {
        glm::mat4 box{1.0f};  // the unit cube's matrix: the mesh's placed and stretched by its size
        glm::vec3 centre{0.0f};
        float radius = 0.0f;
        float reach = 0.0f;  // its mesh's draw distance (0: no limit)
    };
    struct Chunk {
        GlMesh mesh;
        std::vector<Part> parts;        // in index order
        std::vector<Occluder> occluders;
        int runs[5] = {0, 0, 0, 0, 0};  // where each run starts in the indices, and the end
        glm::vec3 centre{0.0f};
        float radius = 0.0f;
        glm::vec3 extent{0.0f};  // half its bounds' size along each axis
        std::string texture;  // its parts' texture by name; empty: none
        int meshes = 0;       // drawn from it
        int triangles = 0;
        bool casts() const { return runs[2] > runs[0]; }
    };

    explicit StaticBatches(unsigned instanceBuffer) : instanceBuffer_(instanceBuffer) {}

    // From the renderer's walk over the shown objects: true when this mesh (static, shown,
    // enabled, and with no mover above it) is drawn from a chunk, so the walk skips it.
    bool take(Mesh& mesh);
    // After the walk: builds what was newly taken and builds again every chunk whose parts
    // changed.
    void update(Engine& engine);
    const std::vector<Chunk>& chunks() const { return chunks_; }
    void clear();

private:
    struct Member {
        ComponentId mesh;
        Color color;         // as built
        int kind = 0;        // its run in the chunk
        float reach = 0.0f;  // its draw distance, as built
        bool in = false;     // built into the chunk
        bool seen = false;   // by this frame's walk
    };
    struct Group {  // one chunk's parts: those of a block with one texture
        std::int64_t cell = 0;
        std::string texture;
        std::vector<Member> members;
        bool dirty = true;
    };
    struct Place {
        int group = -1;  // -1: not batched (too large to share a block)
        int member = 0;
        std::uint32_t gen = 0;
    };
    void build(Engine& engine, Group& group, Chunk& chunk);

    unsigned instanceBuffer_ = 0;
    std::vector<Group> groups_;
    std::vector<Chunk> chunks_;  // one per group
    std::unordered_map<std::uint32_t, Place> places_;  // by component slot
    std::vector<ComponentId> pending_;  // taken this frame, not in a group yet
};

}  // namespace cl
