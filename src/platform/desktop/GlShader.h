#pragma once
// Small helpers around OpenGL objects: programs with readable compile errors, meshes on the GPU.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace cl {

class GlProgram {
public:
    GlProgram() = default;
    // Throws std::runtime_error with the driver's log when a stage does not compile or link.
    GlProgram(const std::string& vertexSource, const std::string& fragmentSource);
    ~GlProgram();
    GlProgram(GlProgram&& o) noexcept;
    GlProgram& operator=(GlProgram&& o) noexcept;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    void use() const;
    int uniform(const char* name) const;
    void set(const char* name, const glm::mat4& m) const;
    void set(const char* name, const glm::mat3& m) const;
    void set(const char* name, glm::vec3 v) const;
    void set(const char* name, glm::vec4 v) const;
    void set(const char* name, float v) const;
    void set(const char* name, int v) const;
    unsigned id() const { return id_; }

private:
    unsigned id_ = 0;
};

// Four values from 0 to 1 in a byte each, as a vertex carries its colour: a town's vertices
// are most of the renderer's memory, and a channel needs no finer steps than 1/255.
struct PackedColor {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    PackedColor() = default;
    PackedColor(glm::vec4 c);  // NOLINT(google-explicit-constructor): written as a colour
    PackedColor(float r, float g, float b, float a) : PackedColor(glm::vec4(r, g, b, a)) {}
};

struct GlVertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    PackedColor color;
    glm::vec2 uv{0.0f};
    PackedColor splat{0.0f, 0.0f, 0.0f, 0.0f};  // a terrain's layer weights for its packed texture; 0 on meshes
};

// What differs between copies of one mesh drawn together.
struct GlInstance {
    glm::mat4 model;
    glm::vec4 color;
    glm::vec4 flags;  // x: use the vertex colours, y: emissive, zw: the texture's repeats along u, v
};

// A vertex array with position (0), normal (1), colour (2), uv (9) and splat (10), drawn as indexed triangles, and
// per-copy attributes (3-6 model matrix, 7 colour, 8 flags) read from an instance buffer.
class GlMesh {
public:
    GlMesh() = default;
    GlMesh(const std::vector<GlVertex>& vertices, const std::vector<std::uint32_t>& indices,
           unsigned instanceBuffer);
    ~GlMesh();
    GlMesh(GlMesh&& o) noexcept;
    GlMesh& operator=(GlMesh&& o) noexcept;
    GlMesh(const GlMesh&) = delete;
    GlMesh& operator=(const GlMesh&) = delete;

    // `count` copies whose GlInstance records are in the instance buffer now.
    void drawInstanced(int count) const;
    // Runs of indices in one call, each `counts[i]` long from byte offset `offsets[i]`; per-copy
    // attributes from the instance buffer's first record.
    void drawRuns(const int* counts, const void* const* offsets, int runs) const;
    bool empty() const { return count_ == 0; }
    int triangles() const { return count_ / 3; }
    // Replaces the vertex data in place (terrain layer weights changed, say).
    void updateVertices(const std::vector<GlVertex>& vertices);

private:
    void release();
    unsigned vao_ = 0, vbo_ = 0, ebo_ = 0;
    int count_ = 0;
    std::size_t vertexCount_ = 0;
};

}  // namespace cl
