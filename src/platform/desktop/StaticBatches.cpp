#include "platform/desktop/StaticBatches.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/vector_relational.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include "platform/core/Engine.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/ModelLibrary.h"

namespace cl {
namespace {

// Squares of ground a chunk covers: a town block between its streets' centre lines, so what is
// out of view is culled by the block and the blocks are drawn nearest first.
constexpr float kCell = 80.0f, kCellOffset = 40.0f;

std::int64_t cellOf(glm::vec3 p) {
    auto k = [](float v) { return static_cast<std::int64_t>(std::floor((v + kCellOffset) / kCell)); };
    return (k(p.x) << 32) ^ (k(p.z) & 0xffffffff);
}

// The run of a chunk a mesh's triangles go in (see Chunk).
int kindOf(const Mesh& m) {
    return m.material.emissive ? (m.castShadows ? 0 : 3) : (m.castShadows ? 1 : 2);
}

}  // namespace

GlGeometry glGeometryOf(Engine& engine, const Mesh& m, int segments) {
    Mesh detail = m;  // a copy only to build it at the wanted detail
    detail.segments = segments;
    MeshData data = buildMeshData(detail);
    std::vector<glm::vec4> modelColors;
    if (m.shape == MeshShape::Asset) {  // a model under content/, or its fallback box
        ModelMesh model = modelOrFallback(models(engine), m);
        data = std::move(model.data);
        modelColors = std::move(model.colors);
    }
    GlGeometry g;
    g.vertices.resize(data.positions.size());
    const auto& vc = m.material.vertexColors;
    for (std::size_t i = 0; i < g.vertices.size(); ++i) {
        GlVertex& v = g.vertices[i];
        v.position = data.positions[i];
        v.normal = i < data.normals.size() ? data.normals[i] : glm::vec3(0, 1, 0);
        v.color = i < modelColors.size() ? modelColors[i]
                  : i < vc.size()        ? glm::vec4(vc[i].r, vc[i].g, vc[i].b, vc[i].a)
                                         : glm::vec4(1.0f);
        if (i < data.uvs.size()) v.uv = data.uvs[i];
        g.radius = std::max(g.radius, glm::length(data.positions[i]));
    }
    g.indices = std::move(data.indices);
    return g;
}

float largestScale(const glm::mat4& model) {
    return std::max(
        {glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])), glm::length(glm::vec3(model[2]))});
}

bool movesObject(const Component& c) {
    if (c.frameHooks() != 0) return true;
    // These move objects without a per-frame step of their own: the physics world moves its
    // bodies, an animation its actors, a cinematic its cast.
    static constexpr std::string_view kMovers[] = {"RigidBody", "Timeline", "AnimationController", "PathFollower",
                                                   "WalkCycle"};
    return std::find(std::begin(kMovers), std::end(kMovers), c.typeName()) != std::end(kMovers);
}

bool mergeable(const Mesh& m) {
    const bool round = m.shape == MeshShape::Sphere || m.shape == MeshShape::Cylinder || m.shape == MeshShape::Capsule;
    return m.isStatic && !round && !m.billboard && m.material.color.a >= 1.0f;
}

bool StaticBatches::take(Mesh& mesh) {
    ComponentId id = mesh.id();
    auto it = places_.find(id.index);
    if (it == places_.end() || it->second.gen != id.gen) {
        // New: drawn the ordinary way this frame, from its chunk from the next on.
        pending_.push_back(id);
        return false;
    }
    const Place& p = it->second;
    if (p.group < 0) return false;
    Group& g = groups_[static_cast<std::size_t>(p.group)];
    Member& member = g.members[static_cast<std::size_t>(p.member)];
    member.seen = true;
    if (!(member.color == mesh.material.color) || member.kind != kindOf(mesh) || member.reach != mesh.drawDistance)
        g.dirty = true;
    return true;
}

void StaticBatches::update(Engine& engine) {
    for (ComponentId id : pending_) {
        auto* mesh = dynamic_cast<Mesh*>(engine.component(id));
        if (!mesh) continue;
        SceneObject o = mesh->object();
        glm::mat4 model = o.localToWorld();
        glm::vec3 at(model[3]);
        Place& place = places_[id.index];
        place = Place{-1, 0, id.gen};
        // In a chunk it would keep the chunk in view everywhere and spoil its nearest-first place.
        if (0.5f * glm::length(mesh->size) * largestScale(model) > kWiderThanABlock) continue;
        const std::int64_t cell = cellOf(at);
        const std::string& texture = mesh->material.texture.name;
        auto g = std::find_if(groups_.begin(), groups_.end(),
                              [&](const Group& x) { return x.cell == cell && x.texture == texture; });
        if (g == groups_.end()) {
            groups_.push_back(Group{cell, texture, {}, true});
            chunks_.emplace_back();
            chunks_.back().texture = texture;
            g = groups_.end() - 1;
        }
        place.group = static_cast<int>(g - groups_.begin());
        place.member = static_cast<int>(g->members.size());
        // Not built in yet: it counts as changed, so its chunk is built below with it.
        g->members.push_back(Member{id, mesh->material.color, kindOf(*mesh), mesh->drawDistance, false, false});
        g->dirty = true;
    }
    pending_.clear();
    for (std::size_t i = 0; i < groups_.size(); ++i) {
        Group& g = groups_[i];
        for (const Member& m : g.members) g.dirty = g.dirty || m.in != m.seen;
        if (g.dirty) build(engine, g, chunks_[i]);
        for (Member& m : g.members) m.seen = false;
    }
}

void StaticBatches::build(Engine& engine, Group& g, Chunk& chunk) {
    g.dirty = false;
    std::vector<GlVertex> verts;
    std::vector<std::uint32_t> runs[4];
    std::vector<Part> parts[4];
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    std::vector<Member> kept;
    kept.reserve(g.members.size());
    chunk.meshes = 0;
    chunk.occluders.clear();
    for (Member& m : g.members) {
        auto* mesh = dynamic_cast<Mesh*>(engine.component(m.mesh));
        auto place = places_.find(m.mesh.index);
        const bool ours = place != places_.end() && place->second.gen == m.mesh.gen;  // not a new one in its slot
        if (!mesh) {  // destroyed
            if (ours) places_.erase(place);
            continue;
        }
        if (ours) place->second.member = static_cast<int>(kept.size());
        m.in = m.seen;
        m.color = mesh->material.color;
        m.kind = kindOf(*mesh);
        m.reach = mesh->drawDistance;
        kept.push_back(m);
        if (!m.in) continue;
        GlGeometry geo = glGeometryOf(engine, *mesh, mesh->segments);  // not round: no detail to choose
        if (geo.vertices.empty() || geo.indices.empty()) continue;
        glm::mat4 model = mesh->object().localToWorld();
        glm::mat3 turn(model);
        const Color& c = mesh->material.color;
        const bool own = mesh->material.useVertexColors;
        // The lit shader's texture coordinates: a shape's uvs are metres at its own size,
        // stretched by its object's scale along the two axes a face spans and by the repeats.
        const glm::vec3 stretch(glm::length(turn[0]), glm::length(turn[1]), glm::length(turn[2]));
        const glm::vec2 repeats = mesh->material.textureScale;
        const auto base = static_cast<std::uint32_t>(verts.size());
        glm::vec3 partLo(std::numeric_limits<float>::max()), partHi(-std::numeric_limits<float>::max());
        for (GlVertex v : geo.vertices) {
            const glm::vec3 axis = glm::abs(v.normal);
            const glm::vec2 face = axis.x > 0.5f   ? glm::vec2(stretch.z, stretch.y)
                                   : axis.y > 0.5f ? glm::vec2(stretch.x, stretch.z)
                                                   : glm::vec2(stretch.x, stretch.y);
            v.uv *= face * repeats;
            v.position = glm::vec3(model * glm::vec4(v.position, 1.0f));
            // As the lit shader turns a copy's normals, so a merged part shades as it did alone.
            v.normal = glm::normalize(turn * v.normal);
            if (!own) v.color = glm::vec4(c.r, c.g, c.b, c.a);
            partLo = glm::min(partLo, v.position);
            partHi = glm::max(partHi, v.position);
            verts.push_back(v);
        }
        lo = glm::min(lo, partLo);
        hi = glm::max(hi, partHi);
        Part part{(partLo + partHi) * 0.5f, glm::length(partHi - partLo) * 0.5f,
                  static_cast<int>(runs[m.kind].size()), static_cast<int>(geo.indices.size()), m.kind,
                  std::max(0.0f, mesh->drawDistance), (partHi - partLo) * 0.5f};
        parts[m.kind].push_back(part);
        const bool wide = glm::all(glm::greaterThanEqual(stretch * mesh->size, glm::vec3(kOccluderSide)));
        if (mesh->shape == MeshShape::Box && wide)
            chunk.occluders.push_back(Occluder{glm::scale(model, mesh->size), part.centre, part.radius, part.reach});
        for (std::uint32_t i : geo.indices) runs[m.kind].push_back(base + i);
        ++chunk.meshes;
    }
    g.members = std::move(kept);
    std::vector<std::uint32_t> indices;
    chunk.parts.clear();
    for (int k = 0; k < 4; ++k) {
        chunk.runs[k] = static_cast<int>(indices.size());
        for (Part p : parts[k]) {
            p.first += chunk.runs[k];
            chunk.parts.push_back(p);
        }
        indices.insert(indices.end(), runs[k].begin(), runs[k].end());
    }
    chunk.runs[4] = static_cast<int>(indices.size());
    chunk.triangles = static_cast<int>(indices.size() / 3);
    chunk.mesh = verts.empty() ? GlMesh() : GlMesh(verts, indices, instanceBuffer_);
    chunk.centre = verts.empty() ? glm::vec3(0.0f) : (lo + hi) * 0.5f;
    chunk.radius = verts.empty() ? 0.0f : glm::length(hi - lo) * 0.5f;
    chunk.extent = verts.empty() ? glm::vec3(0.0f) : (hi - lo) * 0.5f;
}

void StaticBatches::clear() {
    groups_.clear();
    chunks_.clear();
    places_.clear();
    pending_.clear();
}

}  // namespace cl
