/*
 * Draws ImGui's finished frame with OpenGL, using one shader program, one vertex array and a pair
 * of buffers refilled for each draw list. The constructor records the vertex layout once; draw()
 * then sets the render state, uploads each list and issues its commands in order, since later ones
 * blend over earlier ones. Construction, drawing and destruction all need the GL context current.
 */
#include "platform/desktop/UiDrawData.h"

#include <epoxy/gl.h>
#include <imgui.h>

#include <cstddef>
#include <cstdint>

#include <glm/gtc/matrix_transform.hpp>

namespace cl {
namespace {

// ImGui's vertex: position, texture position, colour (four bytes). GlProgram binds aPosition to
// 0, aNormal to 1 and aColor to 2; the texture position takes the normal's slot.
const char* kVs = R"(#version 330 core
in vec2 aPosition;
in vec2 aNormal;
in vec4 aColor;
uniform mat4 uProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aNormal;
    vColor = aColor;
    gl_Position = uProj * vec4(aPosition, 0.0, 1.0);
}
)";

const char* kFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

}  // namespace

UiDrawData::UiDrawData() : program_(kVs, kFs) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
    glEnableVertexAttribArray(2);
    // Normalized, so a colour byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
    glBindVertexArray(0);
    program_.use();
    program_.set("uTexture", 0);
}

UiDrawData::~UiDrawData() {
    GLuint buffers[] = {vbo_, ebo_};
    glDeleteBuffers(2, buffers);
    glDeleteVertexArrays(1, &vao_);
}

// Does not put back the state it changes, apart from the scissor test and the vertex array:
// blending stays on, and depth test, culling and stencil test stay off, so a 3D pass afterwards
// must set what it needs.
void UiDrawData::draw(const ImDrawData& data, int width, int height) {
    if (width <= 0 || height <= 0 || data.CmdListsCount == 0) return;
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Alpha has its own factors so that coverage adds up in the target: 0.5 drawn over 0.5 gives
    // 0.5 + 0.5 * 0.5 = 0.75, where the colour factors would leave it at 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    // ImGui's y runs down from the top.
    const ImVec2 off = data.DisplayPos;
    glm::mat4 proj = glm::ortho(off.x, off.x + data.DisplaySize.x, off.y + data.DisplaySize.y, off.y);
    const float sx = data.FramebufferScale.x, sy = data.FramebufferScale.y;
    program_.use();
    program_.set("uProj", proj);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);  // not kept by the vertex array, unlike the index buffer
    constexpr GLenum kIndexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    for (int l = 0; l < data.CmdListsCount; ++l) {
        const ImDrawList& list = *data.CmdLists[l];
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.VtxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawVert)),
                     list.VtxBuffer.Data, GL_STREAM_DRAW);
        // Goes to ebo_ through the bound vertex array, which holds the index buffer binding.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.IdxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawIdx)),
                     list.IdxBuffer.Data, GL_STREAM_DRAW);
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            if (cmd.UserCallback) {
                // ImDrawCallback_ResetRenderState is a marker value and not a function, so it must
                // not be called.
                if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(&list, &cmd);
                continue;
            }
            // Clip rectangles are in ImGui's display coordinates; taking off the display origin
            // and scaling gives framebuffer pixels. Empty ones are skipped, as glScissor rejects a
            // negative size.
            float x0 = (cmd.ClipRect.x - off.x) * sx, y0 = (cmd.ClipRect.y - off.y) * sy;
            float x1 = (cmd.ClipRect.z - off.x) * sx, y1 = (cmd.ClipRect.w - off.y) * sy;
            if (x1 <= x0 || y1 <= y0) continue;
            // Scissor rectangles start at the bottom left, so the lower edge y1 is measured up
            // from the bottom: with height 1000, a clip from y 100 to 300 starts at 700 and is 200
            // high.
            glScissor(static_cast<int>(x0), static_cast<int>(static_cast<float>(height) - y1), static_cast<int>(x1 - x0),
                      static_cast<int>(y1 - y0));
            const auto tex = cmd.GetTexID();
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::intptr_t>(tex)));
            // IdxOffset counts indices and is turned into bytes here. VtxOffset is added to each
            // index by GL, so 16-bit indices can reach vertices past 65535: index 5 with offset
            // 70000 reads vertex 70005.
            glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount), kIndexType,
                                     reinterpret_cast<void*>(cmd.IdxOffset * sizeof(ImDrawIdx)),
                                     static_cast<GLint>(cmd.VtxOffset));
        }
    }
    // Unbound so that a later index buffer binding elsewhere does not replace the one this vertex
    // array holds.
    glBindVertexArray(0);
    // The next frame's clear and 3D drawing must reach the whole screen, not the last clip.
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace cl
