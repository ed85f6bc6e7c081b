/*
 * Builds shader programs from source text and uploads indexed triangle meshes, then draws those
 * meshes by instance or by index runs. The two halves meet in the attribute locations: the program
 * constructor ties shader input names to the numbers that the mesh constructor feeds, so a change
 * to one needs the same change in the other. The instance buffer belongs to the caller, who fills
 * it before a draw; the mesh only records where to read from it. Everything here needs a current
 * OpenGL context, destructors with live objects included.
 */
#include "platform/desktop/GlShader.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include <glm/gtc/type_ptr.hpp>

namespace cl {
namespace {

// The caller owns the shader returned. On failure it is deleted before the throw, and a log beyond
// 2047 characters is cut short.
unsigned compile(GLenum stage, const std::string& source) {
    unsigned s = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    int ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        throw std::runtime_error(std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                                 " shader does not compile: " + log);
    }
    return s;
}

}  // namespace

// A constructor that throws gets no destructor call, so each failure path deletes by hand what was
// created so far.
GlProgram::GlProgram(const std::string& vs, const std::string& fs) {
    unsigned v = compile(GL_VERTEX_SHADER, vs);
    unsigned f = 0;
    try {
        f = compile(GL_FRAGMENT_SHADER, fs);
    } catch (...) {
        glDeleteShader(v);
        throw;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, v);
    glAttachShader(id_, f);
    // Locations bound here take effect at the next link, so these calls must come before
    // glLinkProgram.
    glBindAttribLocation(id_, 0, "aPosition");
    glBindAttribLocation(id_, 1, "aNormal");
    glBindAttribLocation(id_, 2, "aColor");
    glBindAttribLocation(id_, 3, "iModel");  // a mat4 takes 3 to 6
    glBindAttribLocation(id_, 7, "iColor");
    glBindAttribLocation(id_, 8, "iFlags");
    glBindAttribLocation(id_, 9, "aUv");
    glBindAttribLocation(id_, 10, "aSplat");
    glLinkProgram(id_);
    // Deleting a shader that is still attached only marks it; OpenGL frees it together with the
    // program.
    glDeleteShader(v);
    glDeleteShader(f);
    int ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(id_, sizeof log, nullptr, log);
        glDeleteProgram(id_);
        id_ = 0;
        throw std::runtime_error(std::string("shader program does not link: ") + log);
    }
}

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

GlProgram::GlProgram(GlProgram&& o) noexcept : id_(std::exchange(o.id_, 0)) {}

GlProgram& GlProgram::operator=(GlProgram&& o) noexcept {
    if (this != &o) {
        if (id_) glDeleteProgram(id_);
        id_ = std::exchange(o.id_, 0);
    }
    return *this;
}

void GlProgram::use() const { glUseProgram(id_); }
// Gives -1 for a name the linked program does not use, and glUniform calls ignore that location.
// The set methods therefore skip such uniforms silently. They write to the program in use, so
// use() must come first.
int GlProgram::uniform(const char* name) const { return glGetUniformLocation(id_, name); }
void GlProgram::set(const char* n, const glm::mat4& m) const {
    glUniformMatrix4fv(uniform(n), 1, GL_FALSE, glm::value_ptr(m));
}
void GlProgram::set(const char* n, const glm::mat3& m) const {
    glUniformMatrix3fv(uniform(n), 1, GL_FALSE, glm::value_ptr(m));
}
void GlProgram::set(const char* n, glm::vec3 v) const { glUniform3f(uniform(n), v.x, v.y, v.z); }
void GlProgram::set(const char* n, glm::vec4 v) const { glUniform4f(uniform(n), v.x, v.y, v.z, v.w); }
void GlProgram::set(const char* n, float v) const { glUniform1f(uniform(n), v); }
void GlProgram::set(const char* n, int v) const { glUniform1i(uniform(n), v); }

// Non-finite channels become 0, infinity included, before the clamp. For example 0.5 gives 127.5,
// which rounds to 128, and 1.7 is clamped to 255.
PackedColor::PackedColor(glm::vec4 c) {
    auto byte = [](float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 255.0f));
    };
    r = byte(c.x);
    g = byte(c.y);
    b = byte(c.z);
    a = byte(c.w);
}

GlMesh::GlMesh(const std::vector<GlVertex>& vertices, const std::vector<std::uint32_t>& indices,
               unsigned instanceBuffer) {
    // An empty mesh keeps all its names at 0, which the draw and update methods test before doing
    // anything.
    if (vertices.empty() || indices.empty()) return;
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(GlVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    // The vertex array remembers this binding, so it must be made while vao_ is bound; the draws
    // rely on it for their indices.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(GlVertex), reinterpret_cast<void*>(offsetof(GlVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(GlVertex), reinterpret_cast<void*>(offsetof(GlVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GlVertex), reinterpret_cast<void*>(offsetof(GlVertex, color)));
    glEnableVertexAttribArray(9);
    glVertexAttribPointer(9, 2, GL_FLOAT, GL_FALSE, sizeof(GlVertex), reinterpret_cast<void*>(offsetof(GlVertex, uv)));
    glEnableVertexAttribArray(10);
    glVertexAttribPointer(10, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GlVertex), reinterpret_cast<void*>(offsetof(GlVertex, splat)));
    // Each attribute pointer keeps the buffer bound at the time of its call, so from here on they
    // read per-copy records instead of vertices.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    for (unsigned col = 0; col < 4; ++col) {
        glEnableVertexAttribArray(3 + col);
        // A mat4 attribute is fed as four vec4 columns: column 2 goes to location 5, 32 bytes into
        // the model.
        glVertexAttribPointer(3 + col, 4, GL_FLOAT, GL_FALSE, sizeof(GlInstance),
                              reinterpret_cast<void*>(offsetof(GlInstance, model) + sizeof(glm::vec4) * col));
        // A divisor of 1 moves on once per copy rather than once per vertex.
        glVertexAttribDivisor(3 + col, 1);
    }
    glEnableVertexAttribArray(7);
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(GlInstance), reinterpret_cast<void*>(offsetof(GlInstance, color)));
    glVertexAttribDivisor(7, 1);
    glEnableVertexAttribArray(8);
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(GlInstance), reinterpret_cast<void*>(offsetof(GlInstance, flags)));
    glVertexAttribDivisor(8, 1);
    glBindVertexArray(0);
    count_ = static_cast<int>(indices.size());
    vertexCount_ = vertices.size();
}

void GlMesh::updateVertices(const std::vector<GlVertex>& vertices) {
    // The buffer's size was fixed at construction, so a different number of vertices is ignored.
    if (!vbo_ || vertices.size() != vertexCount_) return;
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size() * sizeof(GlVertex)), vertices.data());
}

// Zeroing the names makes a second call harmless and turns later draws into no-ops.
void GlMesh::release() {
    if (ebo_) glDeleteBuffers(1, &ebo_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    vao_ = vbo_ = ebo_ = 0;
    count_ = 0;
}

GlMesh::~GlMesh() { release(); }

// The source is left with zeros, so only one object deletes the names.
GlMesh::GlMesh(GlMesh&& o) noexcept
    : vao_(std::exchange(o.vao_, 0)), vbo_(std::exchange(o.vbo_, 0)), ebo_(std::exchange(o.ebo_, 0)),
      count_(std::exchange(o.count_, 0)), vertexCount_(std::exchange(o.vertexCount_, 0)) {}

GlMesh& GlMesh::operator=(GlMesh&& o) noexcept {
    if (this != &o) {
        release();
        vao_ = std::exchange(o.vao_, 0);
        vbo_ = std::exchange(o.vbo_, 0);
        ebo_ = std::exchange(o.ebo_, 0);
        count_ = std::exchange(o.count_, 0);
        vertexCount_ = std::exchange(o.vertexCount_, 0);
    }
    return *this;
}

// Leaves the vertex array bound. Offsets are in bytes of 32-bit indices: a run starting at index 6
// has offset 24.
void GlMesh::drawRuns(const int* counts, const void* const* offsets, int runs) const {
    if (!vao_ || runs <= 0) return;
    glBindVertexArray(vao_);
    glMultiDrawElements(GL_TRIANGLES, counts, GL_UNSIGNED_INT, offsets, runs);
}

void GlMesh::drawInstanced(int count) const {
    if (!vao_ || count <= 0) return;
    glBindVertexArray(vao_);
    // The null pointer means offset 0 in the bound index buffer, so every copy draws the whole
    // mesh.
    glDrawElementsInstanced(GL_TRIANGLES, count_, GL_UNSIGNED_INT, nullptr, count);
}

}  // namespace cl
