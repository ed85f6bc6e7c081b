#include "platform/desktop/SceneRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/desktop/SceneShaders.h"
#include "platform/desktop/ShadowBox.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Environment.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/SpotLight.h"
#include "platform/graphics/Terrain.h"

namespace cl {
namespace {

std::uint64_t mix64(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

std::uint64_t bitsOf(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

std::uint64_t shapeKey(const Mesh& m, int segments) {
    std::uint64_t h = static_cast<std::uint64_t>(m.shape) + 1;
    for (int i = 0; i < 3; ++i) h = mix64(h, bitsOf(m.size[i]));
    h = mix64(h, static_cast<std::uint64_t>(m.shape == MeshShape::Asset ? 0 : segments));  // a model has one detail
    if (m.shape == MeshShape::RoadStrip) {
        h = mix64(h, bitsOf(m.roadWidth));
        for (auto& p : m.roadPoints)
            for (int i = 0; i < 3; ++i) h = mix64(h, bitsOf(p[i]));
    }
    if (m.shape == MeshShape::Asset) h = mix64(h, std::hash<std::string>{}(m.mesh.name));
    return h;
}

glm::vec3 rgb(const Color& c) { return {c.r, c.g, c.b}; }

}  // namespace

// The scene's fog, pulled in to be all but opaque at `reach` when that is nearer than it would be.
FogDrawn fogFor(const Fog& fog, float reach) {
    FogDrawn f{fog.mode, rgb(fog.color), fog.start, fog.end, fog.density};
    if (!std::isfinite(reach) || reach <= 0.0f) return f;
    switch (fog.mode) {
        case FogMode::Linear:
            if (f.end > reach && f.end > 0.0f) {
                f.start *= reach / f.end;
                f.end = reach;
            }
            break;
        case FogMode::Exponential: f.density = std::max(f.density, 3.0f / reach); break;  // 95 % at reach
        case FogMode::ExponentialSquared: f.density = std::max(f.density, 1.7320508f / reach); break;
    }
    return f;
}

SceneRenderer::SceneRenderer() : depth_(kDepthVs, kDepthFs) {
    glGenBuffers(1, &instanceVbo_);
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
    statics_ = std::make_unique<StaticBatches>(instanceVbo_);
}

const GlProgram& SceneRenderer::litFor(int shadows, bool soft, int fog, int texture, bool headlight) {
    int key = shadows | (soft ? 4 : 0) | (fog << 3) | (texture << 6) | (headlight ? 256 : 0);
    auto it = lit_.find(key);
    if (it != lit_.end()) return it->second;
    std::string defines = "#version 330 core\n#define SHADOWS " + std::to_string(shadows) + "\n#define SOFT " +
                          std::to_string(soft ? 1 : 0) + "\n#define FOG " + std::to_string(fog) + "\n#define TEXTURE " +
                          std::to_string(texture) + "\n#define HEADLIGHT " + std::to_string(headlight ? 1 : 0) + "\n";
    return lit_.emplace(key, GlProgram(defines + kLitVs, defines + kLitFs)).first->second;
}

bool SceneRenderer::prepareShadowMap(int size, bool smooth) {
    if (shadowFbo_ && shadowSize_ == size && shadowSmooth_ == smooth) return true;
    releaseShadowMap();
    shadowSmooth_ = smooth;
    glGenTextures(1, &shadowTex_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    // Sixteen bits are millimetres over the few hundred metres of the sun's box, well inside the
    // bias, in half the memory of 24 (which takes 32).
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
    // A filtered depth comparison blends four of the map's depths (its edges lose their steps);
    // a software renderer pays for them on every pixel in the sun's box.
    GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    shadowSize_ = ok ? size : 0;
    return ok;
}

void SceneRenderer::releaseShadowMap() {
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    shadowTex_ = shadowFbo_ = 0;
    shadowSize_ = 0;
}

SceneRenderer::~SceneRenderer() {
    for (void* f : inFlight_)
        if (f) glDeleteSync(static_cast<GLsync>(f));
    meshes_.clear();
    terrains_.clear();
    statics_.reset();
    releaseShadowMap();
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
    releaseMultisample();
}

void SceneRenderer::drawBatch(const GlMesh& mesh, const std::vector<GlInstance>& instances) {
    if (instances.empty()) return;
    // A car park's hundred cars are one mesh: drawn a few at a time, so a flush can come between.
    const long perCopy = std::max(1, mesh.triangles());
    const std::size_t slice = static_cast<std::size_t>(std::max(1L, kDrawBand / perCopy));
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    for (std::size_t first = 0; first < instances.size(); first += slice) {
        const std::size_t n = std::min(slice, instances.size() - first);
        ++stats_.drawCalls;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * sizeof(GlInstance)), instances.data() + first,
                     GL_STREAM_DRAW);
        mesh.drawInstanced(static_cast<int>(n));
        submitted(perCopy * static_cast<long>(n));
    }
}

void SceneRenderer::submitted(long triangles) {
    // A software renderer (Mesa's llvmpipe) sets up the triangles of each draw call on this
    // thread and leaves the pixels to its drawing threads, which start only when it is flushed:
    // left to the swap, every pixel of a frame waits for its last draw call. Flushed every few
    // thousand triangles, the pixels of the first draws are filled in while the later ones are
    // still being set up (a frame of the town: 20 ms to 16). A GPU's driver sends its work on
    // at each flush, a few a frame, which costs it next to nothing.
    //
    // Each flush hands the drawing threads a batch with memory of its own, which the driver keeps
    // for reuse. While they are still on kInFlight earlier batches, another would only wait in
    // memory, so the triangles go on gathering in the current one until a batch is done.
    sinceFlush_ += triangles;
    if (sinceFlush_ < kFlushEvery) return;
    void** done = nullptr;
    for (void*& f : inFlight_) {
        if (f && glClientWaitSync(static_cast<GLsync>(f), 0, 0) == GL_TIMEOUT_EXPIRED) continue;
        done = &f;
        break;
    }
    if (!done) return;
    if (*done) glDeleteSync(static_cast<GLsync>(*done));
    *done = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    sinceFlush_ = 0;
}

const SceneRenderer::CachedMesh* SceneRenderer::meshFor(Engine& engine, const Mesh& m, int segments) {
    std::uint64_t key = shapeKey(m, segments);
    auto it = meshes_.find(key);
    if (it != meshes_.end()) return &it->second;
    GlGeometry geo = glGeometryOf(engine, m, segments);
    CachedMesh c;
    c.key = key;
    c.mesh = GlMesh(geo.vertices, geo.indices, instanceVbo_);
    c.radius = geo.radius;
    c.triangles = static_cast<int>(geo.indices.size() / 3);
    return &meshes_.emplace(key, std::move(c)).first->second;
}

const SceneRenderer::CachedMesh* SceneRenderer::unitBoxFor(Engine& engine) {
    static const Mesh unit = [] {
        Mesh m;
        m.shape = MeshShape::Box;
        m.size = glm::vec3(1.0f);
        return m;
    }();
    return meshFor(engine, unit, 1);
}

const SceneRenderer::CachedTerrain* SceneRenderer::terrainFor(Terrain& t, float detail) {
    const int res = std::clamp(t.heightResolution, 2, 1025);
    // Grid points along a side at this detail; 1 keeps one a height sample.
    const int n = std::clamp(static_cast<int>(std::lround(static_cast<float>(res - 1) * detail)) + 1, 2, 1025);
    // Rebuilt when the heights or the ground layers change (the game repaints them), or the detail.
    std::uint64_t key = mix64(static_cast<std::uint64_t>(res), bitsOf(t.size.x));
    key = mix64(key, static_cast<std::uint64_t>(n));
    key = mix64(key, bitsOf(t.size.y));
    key = mix64(key, bitsOf(t.size.z));
    for (float h : t.heights) key = mix64(key, bitsOf(h));
    for (float w : t.alphamap) key = mix64(key, bitsOf(w));
    for (auto& l : t.layers) key = mix64(key, bitsOf(l.color.r) ^ (bitsOf(l.color.g) << 1) ^ (bitsOf(l.color.b) << 2));
    for (auto& l : t.layers) key = mix64(key, bitsOf(l.textureSize));
    auto& slot = terrains_[t.id().index];
    if (slot.key == key && !slot.mesh.empty()) return &slot;

    std::vector<GlVertex> verts(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    std::vector<std::uint32_t> idx;
    const float dx = t.size.x / static_cast<float>(n - 1), dz = t.size.z / static_cast<float>(n - 1);
    // Grid point i lies at height sample i * step (a fraction between samples on a finer grid).
    const float step = static_cast<float>(res - 1) / static_cast<float>(n - 1);
    const int amap = t.alphamapWidth();
    auto sampleAt = [&](float u, float v) {
        u = std::clamp(u, 0.0f, static_cast<float>(res - 1));
        v = std::clamp(v, 0.0f, static_cast<float>(res - 1));
        int i = std::min(static_cast<int>(u), res - 2), j = std::min(static_cast<int>(v), res - 2);
        float fu = u - static_cast<float>(i), fv = v - static_cast<float>(j);
        if (fu == 0.0f && fv == 0.0f) return t.sample(i, j);
        float a = t.sample(i, j) + (t.sample(i + 1, j) - t.sample(i, j)) * fu;
        float b = t.sample(i, j + 1) + (t.sample(i + 1, j + 1) - t.sample(i, j + 1)) * fu;
        return a + (b - a) * fv;
    };
    auto height = [&](int i, int j) {
        i = std::clamp(i, 0, n - 1);
        j = std::clamp(j, 0, n - 1);
        return sampleAt(static_cast<float>(i) * step, static_cast<float>(j) * step) * t.size.y;
    };
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            GlVertex& v = verts[static_cast<std::size_t>(j) * static_cast<std::size_t>(n) + static_cast<std::size_t>(i)];
            v.position = {dx * static_cast<float>(i), height(i, j), dz * static_cast<float>(j)};
            glm::vec3 nrm(height(i - 1, j) - height(i + 1, j), 2.0f * std::min(dx, dz), height(i, j - 1) - height(i, j + 1));
            v.normal = glm::normalize(nrm);
            auto cell = [&](int k) {
                return std::clamp(static_cast<int>(static_cast<float>(k) * step * static_cast<float>(amap) / static_cast<float>(res)),
                                  0, amap - 1);
            };
            Color g = t.groundColor(cell(i), cell(j));
            v.color = {g.r, g.g, g.b, 1.0f};
            v.uv = glm::vec2(v.position.x, v.position.z) / terrainTextureSize(t);
            v.splat = terrainSplat(t, cell(i), cell(j));
        }
    }
    for (int j = 0; j + 1 < n; ++j) {
        for (int i = 0; i + 1 < n; ++i) {
            auto a = static_cast<std::uint32_t>(j * n + i), b = a + static_cast<std::uint32_t>(n);
            idx.insert(idx.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    slot.key = key;
    slot.mesh = GlMesh(verts, idx, instanceVbo_);
    slot.triangles = static_cast<int>(idx.size() / 3);
    return &slot;
}

unsigned SceneRenderer::prepareMultisample(int samples, int width, int height) {
    samples = std::min(samples, maxSamples_);
    if (samples < 2 || width <= 0 || height <= 0) {
        // Drawn without: a lower quality lets the buffers go (4 samples at 1280x720 are 30 MB).
        if (msaaFbo_) releaseMultisample();
        return 0;
    }
    if (msaaFbo_ && msaaSamples_ == samples && msaaWidth_ == width && msaaHeight_ == height) return msaaFbo_;
    if (!msaaFbo_) {
        glGenFramebuffers(1, &msaaFbo_);
        glGenRenderbuffers(1, &msaaColor_);
        glGenRenderbuffers(1, &msaaDepth_);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, msaaColor_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth_);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!ok) {
        releaseMultisample();
        maxSamples_ = 0;  // not offered after all: draw without from now on
        return 0;
    }
    msaaSamples_ = samples;
    msaaWidth_ = width;
    msaaHeight_ = height;
    return msaaFbo_;
}

void SceneRenderer::releaseMultisample() {
    if (msaaColor_) glDeleteRenderbuffers(1, &msaaColor_);
    if (msaaDepth_) glDeleteRenderbuffers(1, &msaaDepth_);
    if (msaaFbo_) glDeleteFramebuffers(1, &msaaFbo_);
    msaaFbo_ = msaaColor_ = msaaDepth_ = 0;
    msaaSamples_ = msaaWidth_ = msaaHeight_ = 0;
}

void SceneRenderer::drawSky(const Sky* sky, const SunLight* sun, const glm::mat4& proj, const glm::mat4& view) {
    Sky defaults;
    const Sky& s = sky ? *sky : defaults;
    sky_.draw(proj, view,
              {rgb(s.topColor), rgb(s.horizonColor), rgb(s.groundColor),
               sun ? sun->normalizedDirection() : glm::normalize(glm::vec3(-0.3f, -1.0f, 0.4f)),
               sun ? rgb(sun->color) : glm::vec3(1.0f), s.sunSize});
}

const QualitySettings& qualitySettingsFor(int quality) {
    // Quality 2 is a small machine's: a smaller map over a nearer part of the view keeps its
    // texels as fine, one plain lookup a pixel (a software rasteriser pays about a fifth of the
    // frame for filtering it); quality 3 softens edges over nine filtered lookups.
    static const QualitySettings kLevels[4] = {
        {.drawReach = 0.45f, .segmentCap = 8, .softShading = false, .shadows = {}, .fogToReach = true,
         .msaaSamples = 0, .terrainDetail = 0.5f},
        {.drawReach = 0.7f, .segmentCap = 12, .softShading = true, .shadows = {}, .fogToReach = true,
         .msaaSamples = 0, .terrainDetail = 1.0f},
        {.drawReach = 1.0f, .segmentCap = 16, .softShading = true, .shadows = {768, 45.0f, 1, false},
         .fogToReach = false, .msaaSamples = 0, .terrainDetail = 1.0f},
        {.drawReach = 1.0f, .segmentCap = 24, .softShading = true, .shadows = {2048, 90.0f, 2, true},
         .fogToReach = false, .msaaSamples = 4, .terrainDetail = 2.0f},
    };
    return kLevels[std::clamp(quality, 0, 3)];
}

void SceneRenderer::Runs::add(int first, int count) {
    if (first == end) {
        counts.back() += count;
    } else {
        counts.push_back(count);
        offsets.push_back(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(first) * sizeof(std::uint32_t)));
    }
    end = first + count;
}

void SceneRenderer::drawRuns(const StaticBatches::Chunk& chunk, const Runs& runs, bool emissive) {
    if (runs.counts.empty()) return;
    // Colours, texture coordinates and world positions are in the vertices: one copy, placed
    // where it is, at its size and repeated once.
    drawInBands(chunk.mesh, {glm::mat4(1.0f), glm::vec4(1.0f), {1.0f, emissive ? 1.0f : 0.0f, 1.0f, 1.0f}}, runs);
}

void SceneRenderer::drawInBands(const GlMesh& mesh, const GlInstance& one, const Runs& runs) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof one, &one, GL_STREAM_DRAW);
    const long band = kDrawBand * 3;  // in indices, whole triangles
    long inBand = 0;
    auto drawBand = [&] {
        if (bandCounts_.empty()) return;
        ++stats_.drawCalls;
        mesh.drawRuns(bandCounts_.data(), bandOffsets_.data(), static_cast<int>(bandCounts_.size()));
        submitted(inBand / 3);
        bandCounts_.clear();
        bandOffsets_.clear();
        inBand = 0;
    };
    for (std::size_t i = 0; i < runs.counts.size(); ++i) {
        auto start = static_cast<long>(reinterpret_cast<std::uintptr_t>(runs.offsets[i]) / sizeof(std::uint32_t));
        long left = runs.counts[i];
        while (left > 0) {
            const long take = std::min(left, band - inBand);
            bandCounts_.push_back(static_cast<int>(take));
            bandOffsets_.push_back(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(start) * sizeof(std::uint32_t)));
            inBand += take;
            start += take;
            left -= take;
            if (inBand >= band) drawBand();
        }
    }
    drawBand();
}

void SceneRenderer::drawNearestFirst(std::vector<GlInstance> Batch::*list, int pass, glm::vec3 eye, bool textured) {
    // The distance to order by; a shape wider than a town block goes last whatever its distance.
    auto order = [&](const GlInstance& i, float radius) {
        glm::vec3 at(i.model[3]);
        float scale = glm::length(glm::vec3(i.model[0]));
        return glm::distance(at, eye) + (radius * scale > kWiderThanABlock ? 1.0e6f : 0.0f);
    };
    drawOrder_.clear();
    for (auto& [key, b] : batches_) {
        std::vector<GlInstance>& copies = b.*list;
        if (copies.empty() || (b.texture != 0) != textured) continue;
        std::sort(copies.begin(), copies.end(), [&](const GlInstance& x, const GlInstance& y) {
            return order(x, b.radius) < order(y, b.radius);
        });
        drawOrder_.push_back({order(copies.front(), b.radius), &b, nullptr});
    }
    // A chunk from its nearest edge: the one the eye stands in comes first.
    for (int i = 0; i < chunkDrawCount_; ++i) {
        const ChunkDraw& d = chunkDraws_[static_cast<std::size_t>(i)];
        if ((d.lit[pass].counts.empty() && d.glow[pass].counts.empty()) || (d.texture != 0) != textured) continue;
        drawOrder_.push_back({std::max(0.0f, glm::distance(d.chunk->centre, eye) - d.chunk->radius), nullptr, &d});
    }
    std::sort(drawOrder_.begin(), drawOrder_.end(), [](const Draw& x, const Draw& y) { return x.distance < y.distance; });
    for (const Draw& d : drawOrder_) {
        if (d.batch) {
            if (textured) glBindTexture(GL_TEXTURE_2D, d.batch->texture);
            drawBatch(*d.batch->mesh, d.batch->*list);
        } else {
            if (textured) glBindTexture(GL_TEXTURE_2D, d.chunk->texture);
            drawRuns(*d.chunk->chunk, d.chunk->lit[pass], false);
            drawRuns(*d.chunk->chunk, d.chunk->glow[pass], true);
        }
    }
}

void SceneRenderer::render(Engine& engine, int width, int height) {
    stats_ = {};
    const QualitySettings& q = qualitySettingsFor(quality_);
    // The picture goes to the framebuffer bound now, through a multisampled one when the level
    // smooths edges.
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    unsigned msaa = prepareMultisample(q.msaaSamples, width, height);
    if (msaa) {
        glBindFramebuffer(GL_FRAMEBUFFER, msaa);
        stats_.msaaSamples = msaaSamples_;
    }
    const unsigned drawTo = msaa ? msaa : static_cast<unsigned>(target);
    glViewport(0, 0, width, height);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Meshes are wound so that (b - a) × (c - a) points out of them; seen from outside through a
    // left-handed view that winding runs clockwise on the screen.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);

    // One walk over the shown objects finds the camera mainCamera would, the terrains, and every
    // mesh not drawn from a static chunk.
    Camera* cam = nullptr;
    found_.clear();
    std::vector<std::pair<Terrain*, glm::mat4>> terrains;
    SpotLight* headlight = nullptr;
    // The sun, fog and sky as activeSun, activeFog and activeSky choose them, found on the same
    // walk rather than on three more over the whole scene.
    SunLight* sun = nullptr;
    Fog* fogComponent = nullptr;
    Sky* sky = nullptr;
    // `moved`: something on the way down from the root may move this object, so none of its
    // meshes is merged, whatever their mark.
    auto walk = [&](auto& self, ObjectId id, bool moved) -> void {
        const ObjectData* d = engine.objectData(id);
        if (!d || !d->shownInHierarchy) return;
        for (ComponentId cid : d->components)
            if (Component* c = engine.component(cid)) moved = moved || movesObject(*c);
        for (ComponentId cid : d->components) {
            Component* c = engine.component(cid);
            if (!c) continue;
            const std::string_view type = c->typeName();
            if (type == Mesh::kTypeName) {
                auto* mesh = static_cast<Mesh*>(c);
                if (!mesh->enabled()) continue;
                if (!moved && mergeable(*mesh) && statics_->take(*mesh)) continue;
                found_.emplace_back(mesh, id);
            } else if (type == Camera::kTypeName) {
                preferMain(cam, static_cast<Camera*>(c));
            } else if (type == Terrain::kTypeName) {
                auto* t = static_cast<Terrain*>(c);
                if (t->enabled()) terrains.emplace_back(t, engine.localToWorld(id));
            } else if (type == SunLight::kTypeName) {
                preferLive(sun, static_cast<SunLight*>(c));
            } else if (type == Fog::kTypeName) {
                preferLive(fogComponent, static_cast<Fog*>(c));
            } else if (type == Sky::kTypeName) {
                preferLive(sky, static_cast<Sky*>(c));
            } else if (type == SpotLight::kTypeName) {
                auto* spot = static_cast<SpotLight*>(c);
                if (spot->enabled() && !headlight) headlight = spot;
            }
        }
        for (ObjectId child : d->children) self(self, child, moved);
    };
    for (SceneObject root : engine.roots()) walk(walk, root.id(), false);

    float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    glm::mat4 proj, view;
    glm::vec3 eye;
    // Draw distance grows with quality; the camera's far plane is the most it may be.
    float reach = 1000.0f;
    if (cam) {
        reach = std::max(cam->nearClip * 2.0f, cam->farClip * q.drawReach);
        proj = cam->projection(aspect, reach);
        view = cam->view();
        eye = cam->object().position();
    } else {
        proj = glm::perspectiveLH_NO(glm::radians(60.0f), aspect, 0.3f, 1000.0f);
        eye = {0, 10, -20};
        view = glm::lookAtLH(eye, glm::vec3(0), glm::vec3(0, 1, 0));
    }
    // The sky covers every pixel nothing else does: above its lower edge the dome, below it the
    // clear colour, which is the sky's own colour there (see kBelowSky).
    const Color below = sky ? sky->groundColor : Sky{}.groundColor;
    glClearColor(below.r, below.g, below.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glm::mat4 viewProj = proj * view;
    stats_.drawDistance = reach;
    const bool textured = texturesAtQuality(quality_);
    if (textured) {
        textures_.setContentDir(contentDirOf(engine));
        textures_.setFilter(textureFilterAtQuality(quality_));
    }

    std::optional<FogDrawn> fog;
    if (fogComponent) fog = fogFor(*fogComponent, q.fogToReach ? reach : std::numeric_limits<float>::infinity());

    // Planes of the view volume, to skip what is out of sight.
    glm::mat4 m = glm::transpose(viewProj);
    glm::vec4 planes[6] = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
    for (auto& p : planes) p /= glm::length(glm::vec3(p));
    // Past a linear fog's end everything is the fog's colour, the ground behind included: a mesh
    // wholly out there would only be drawn to vanish.
    float fogWall = fog && fog->mode == FogMode::Linear && fog->end > fog->start && fog->end > 0.0f
                        ? fog->end
                        : std::numeric_limits<float>::infinity();
    if (fog && fog->mode == FogMode::Linear) stats_.fogEnd = fog->end;
    // A mesh with a draw distance of its own is left out beyond it, its shadow with it.
    auto beyondReach = [&](glm::vec3 centre, float drawDistance) {
        return drawDistance > 0.0f && glm::distance(centre, eye) > drawDistance;
    };
    auto visible = [&](glm::vec3 centre, float radius) {
        for (auto& p : planes)
            if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
        return glm::distance(centre, eye) - radius < fogWall;
    };

    // Quality 2 and up: the sun casts shadows over the near part of the view, its box fitted
    // around that. Only what can throw a shadow into the box goes into the map.
    int shadows = 0;
    ShadowBox shadowBox;
    const ShadowSettings& shadowSettings = q.shadows;
    if (shadowSettings.mapSize > 0 && sun && sun->castShadows && prepareShadowMap(shadowSettings.mapSize, shadowSettings.smooth)) {
        shadows = shadowSettings.filter;
        float reachOfShadows = std::min(reach, shadowSettings.distance);
        glm::mat4 slice = cam ? cam->projection(aspect, reachOfShadows)
                              : glm::perspectiveLH_NO(glm::radians(60.0f), aspect, 0.3f, reachOfShadows);
        shadowBox = fitShadowBox(slice * view, sun->normalizedDirection(), shadowSize_, 200.0f);
        stats_.shadowMapSize = shadowSize_;
    } else if (shadowSettings.mapSize == 0) {
        releaseShadowMap();  // a quality without shadows keeps no map
    }
    auto inLightBox = [&](glm::vec3 centre, float radius) { return shadowBox.touches(centre, radius); };
    // What lies outside the sun's box is drawn without a shadow lookup where the lookup is nine
    // filtered ones. A single lookup costs less than the two more programs (with and without a
    // texture) it would take to leave it out: about 1.7 MB each in Mesa's llvmpipe, for a frame
    // rate measured no higher.
    const bool lookupOutside = shadows == 1;
    auto receives = [&](glm::vec3 centre, float radius) { return !shadows || lookupOutside || inLightBox(centre, radius); };

    // The nearest buildings in view, drawn small: what they hide is left out of the picture (not
    // out of the shadow map, where it may still cast a shadow into the view).
    statics_->update(engine);
    occlusion_.begin(viewProj, eye, aspect);
    if (occlusionCulling_) {
        occluders_.clear();
        for (const StaticBatches::Chunk& c : statics_->chunks()) {
            if (c.occluders.empty() || !visible(c.centre, c.radius)) continue;
            for (const StaticBatches::Occluder& o : c.occluders)
                if (!beyondReach(o.centre, o.reach) && visible(o.centre, o.radius))
                    occluders_.emplace_back(glm::distance(o.centre, eye) - o.radius, &o);
        }
        const std::size_t used = std::min(occluders_.size(), kOccluders);
        std::partial_sort(occluders_.begin(), occluders_.begin() + static_cast<std::ptrdiff_t>(used), occluders_.end(),
                          [](const auto& x, const auto& y) { return x.first < y.first; });
        for (std::size_t i = 0; i < used; ++i) occlusion_.addBox(occluders_[i].second->box);
        stats_.occluders = occlusion_.boxes();
    }
    // In the view and not behind a building; `extent`: half the size of its bounds along each axis.
    auto inSight = [&](glm::vec3 centre, float radius, glm::vec3 extent) {
        if (!visible(centre, radius)) return false;
        if (!occlusion_.hidden(centre, extent)) return true;
        ++stats_.occluded;
        return false;
    };

    // Every mesh gathered into a batch per shape, so each shape is one draw call however many
    // copies the scene holds.
    for (auto& [key, b] : batches_) {
        b.opaque.clear();
        b.opaqueUnshadowed.clear();
        b.transparent.clear();
        b.casters.clear();
    }
    for (auto [mesh, id] : found_) {
        SceneObject o(&engine, id);
        // Round shapes get fewer segments at lower quality and far away.
        int segments = std::min(mesh->segments, q.segmentCap);
        if (glm::distance(o.position(), eye) > 80.0f) segments = std::max(6, segments / 2);
        // Every plain box is one unit cube stretched by its copy's matrix, so a town's
        // walls, kerbs and slabs of a hundred sizes are one draw, not a hundred. (A box's
        // faces keep their normals' directions under any stretch along its axes.)
        const bool unitBox = mesh->shape == MeshShape::Box && !mesh->billboard &&
                             !mesh->material.useVertexColors && mesh->material.vertexColors.empty();
        const CachedMesh* cm = unitBox ? unitBoxFor(engine) : meshFor(engine, *mesh, segments);
        if (cm->mesh.empty()) continue;
        glm::mat4 model = o.localToWorld();
        if (unitBox) model = glm::scale(model, mesh->size);
        float scale = largestScale(model);
        if (mesh->billboard) {
            // Turned about its own up axis to face the eye.
            glm::vec3 pos(model[3]);
            glm::vec3 to = eye - pos;
            model = glm::translate(glm::mat4(1.0f), pos) *
                    glm::rotate(glm::mat4(1.0f), std::atan2(to.x, to.z), glm::vec3(0, 1, 0)) *
                    glm::scale(glm::mat4(1.0f), glm::vec3(scale));
        }
        const Color& col = mesh->material.color;
        if (beyondReach(glm::vec3(model[3]), mesh->drawDistance)) {
            ++stats_.meshesCulled;
            continue;
        }
        // A box's bounds are its corners'; other shapes' their bounding sphere's.
        const glm::vec3 extent = unitBox ? 0.5f * (glm::abs(glm::vec3(model[0])) + glm::abs(glm::vec3(model[1])) +
                                                   glm::abs(glm::vec3(model[2])))
                                         : glm::vec3(cm->radius * scale);
        bool seen = inSight(glm::vec3(model[3]), cm->radius * scale, extent);
        // Out of sight, it may still throw a shadow into the view.
        bool casts = shadows && mesh->castShadows && col.a >= 1.0f &&
                     inLightBox(glm::vec3(model[3]), cm->radius * scale);
        if (!seen && !casts) {
            ++stats_.meshesCulled;
            continue;
        }
        const glm::vec2 repeats = mesh->material.textureScale;
        GlInstance inst{model, {col.r, col.g, col.b, col.a},
                        {mesh->material.useVertexColors ? 1.0f : 0.0f, mesh->material.emissive ? 1.0f : 0.0f,
                         repeats.x, repeats.y}};
        // A shape with a texture batches apart from the same shape without one, and only
        // those batches pay for a lookup.
        unsigned texture = textured ? textures_.get(mesh->material.texture.name) : 0;
        Batch& b = batches_[texture ? mix64(cm->key, texture) : cm->key];
        b.mesh = &cm->mesh;
        b.texture = texture;
        b.radius = cm->radius;
        if (casts) {
            b.casters.push_back(inst);
            ++stats_.shadowCasters;
        }
        if (!seen) {
            ++stats_.meshesCulled;
            continue;
        }
        const bool shadowed = receives(glm::vec3(model[3]), cm->radius * scale);
        (col.a < 1.0f ? b.transparent : shadowed ? b.opaque : b.opaqueUnshadowed).push_back(inst);
        ++stats_.meshesDrawn;
        stats_.triangles += cm->triangles;
    }

    // The static chunks: built once (above), culled by the block and then by the part.
    chunkDrawCount_ = 0;
    for (const StaticBatches::Chunk& c : statics_->chunks()) {
        if (c.mesh.empty()) continue;
        const bool chunkSeen = inSight(c.centre, c.radius, c.extent);
        const bool chunkCasts = shadows && c.casts() && inLightBox(c.centre, c.radius);
        if (!chunkSeen && !chunkCasts) {
            stats_.meshesCulled += c.meshes;
            continue;
        }
        if (chunkDraws_.size() <= static_cast<std::size_t>(chunkDrawCount_)) chunkDraws_.emplace_back();
        ChunkDraw& d = chunkDraws_[static_cast<std::size_t>(chunkDrawCount_++)];
        d.chunk = &c;
        d.texture = textured ? textures_.get(c.texture) : 0;
        d.shadow.clear();
        for (Runs& r : d.lit) r.clear();
        for (Runs& r : d.glow) r.clear();
        for (const StaticBatches::Part& p : c.parts) {
            if (beyondReach(p.centre, p.reach)) {
                ++stats_.meshesCulled;
                continue;
            }
            if (chunkCasts && p.kind < 2 && inLightBox(p.centre, p.radius)) {
                d.shadow.add(p.first, p.count);
                ++stats_.shadowCasters;
            }
            if (!chunkSeen || !inSight(p.centre, p.radius, p.extent)) {
                ++stats_.meshesCulled;
                continue;
            }
            const int pass = receives(p.centre, p.radius) ? 0 : 1;
            const bool lit = p.kind == 1 || p.kind == 2;
            inView_.push_back({glm::distance(p.centre, eye), &p, pass * 2 + (lit ? 0 : 1)});
            ++stats_.meshesDrawn;
            ++stats_.mergedDrawn;
            stats_.triangles += p.count / 3;
        }
        // Nearest parts first within the chunk too, as the batches draw their copies: the depth
        // test then spares the pixels of the parts they hide (in the order they were built in,
        // a chunk shades about twice the pixels it shows).
        std::sort(inView_.begin(), inView_.end(), [](const InView& x, const InView& y) { return x.distance < y.distance; });
        for (const InView& v : inView_) (v.list % 2 == 0 ? d.lit : d.glow)[v.list / 2].add(v.part->first, v.part->count);
        inView_.clear();
    }

    if (shadows) {
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glViewport(0, 0, shadowSize_, shadowSize_);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(1, 1, shadowSize_ - 2, shadowSize_ - 2);  // the edge stays clear: see kLitFs in SceneShaders.cpp
        // Back faces into the map: a face lit by the sun is compared with the far side of its
        // own shape, not with itself, and a shadow starts where its caster stands on the ground.
        glCullFace(GL_FRONT);
        depth_.use();
        depth_.set("uLightViewProj", shadowBox.viewProj);
        for (auto& [key, b] : batches_)
            if (!b.casters.empty()) drawBatch(*b.mesh, b.casters);
        for (int i = 0; i < chunkDrawCount_; ++i)
            drawRuns(*chunkDraws_[static_cast<std::size_t>(i)].chunk, chunkDraws_[static_cast<std::size_t>(i)].shadow, false);
        glCullFace(GL_BACK);
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, drawTo);
        glViewport(0, 0, width, height);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowTex_);
        glActiveTexture(GL_TEXTURE0);
    }
    int fogMode = fog ? 1 + static_cast<int>(fog->mode) : 0;
    const bool spot = headlight && headlight->litUnder(sun);
    // The headlights reach no further than the sun's box: what is drawn without its shadow
    // lookup is drawn without them too.
    auto prepareLit = [&](int lookups, int texture, bool lamps) -> const GlProgram& {
        const GlProgram& p = litFor(lookups, q.softShading, fogMode, texture, lamps);
        p.use();
        if (texture) p.set("uTexture", 0);
        if (lamps) setHeadlight(p, *headlight);
        p.set("uViewProj", viewProj);
        p.set("uEye", eye);
        p.set("uSunDir", sun ? sun->normalizedDirection() : glm::normalize(glm::vec3(-0.3f, -1.0f, 0.4f)));
        p.set("uSunColor", sun ? rgb(sun->color) * sun->intensity : glm::vec3(0.9f));
        p.set("uAmbient", sun ? rgb(sun->ambientColor) * sun->ambientIntensity * 0.55f : glm::vec3(0.35f));
        if (fog) {
            p.set("uFogColor", fog->color);
            p.set("uFog", glm::vec3(fog->start, fog->end, fog->density));
        }
        if (lookups) {
            p.set("uShadowMap", 1);
            p.set("uShadowTexel", 1.0f / static_cast<float>(shadowSize_));
            p.set("uLightViewProj", shadowBox.viewProj);
            p.set("uShadowOffset", shadowBox.texelMetres * 1.5f);
            p.set("uShadowBias", 0.05f / shadowBox.depthMetres);
        }
        return p;
    };
    const GlProgram& lit = prepareLit(shadows, 0, spot);

    // Near things first, the ground after them: the depth test then skips the pixels of what
    // they hide, which a software renderer would otherwise shade only to throw away.
    // Those without a texture first: what stands on a textured road hides some of its lookups.
    drawNearestFirst(&Batch::opaque, 0, eye);
    if (textured) {
        prepareLit(shadows, 1, spot);
        drawNearestFirst(&Batch::opaque, 0, eye, true);
    }
    if (shadows && !lookupOutside) {
        prepareLit(0, 0, false);
        drawNearestFirst(&Batch::opaqueUnshadowed, 1, eye);
        if (textured) {
            prepareLit(0, 1, false);
            drawNearestFirst(&Batch::opaqueUnshadowed, 1, eye, true);
        }
    }
    lit.use();
    for (auto& [t, model] : terrains) {
        const CachedTerrain* ct = terrainFor(*t, q.terrainDetail);
        const unsigned layers = textured ? textures_.terrainLayers(t->layers) : 0;
        if (layers) {
            prepareLit(shadows, 2, spot);
            glBindTexture(GL_TEXTURE_2D, layers);
        }
        Runs whole;
        whole.add(0, ct->triangles * 3);
        drawInBands(ct->mesh, {model, glm::vec4(1.0f), glm::vec4(1, 0, 0, 0)}, whole);
        if (layers) lit.use();
        ++stats_.meshesDrawn;
        stats_.terrainTriangles += ct->triangles;
    }
    // The sky last among the opaque things: the depth test leaves it only the empty pixels.
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);  // the dome is seen from inside
    drawSky(sky, sun, proj, view);
    glEnable(GL_CULL_FACE);
    glDepthFunc(GL_LESS);
    lit.use();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (auto& [key, b] : batches_)
        if (!b.texture) drawBatch(*b.mesh, b.transparent);
    if (textured) {
        prepareLit(shadows, 1, spot);
        for (auto& [key, b] : batches_)
            if (b.texture && !b.transparent.empty()) {
                glBindTexture(GL_TEXTURE_2D, b.texture);
                drawBatch(*b.mesh, b.transparent);
            }
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    if (msaa) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(target));
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    }
}

}  // namespace cl
