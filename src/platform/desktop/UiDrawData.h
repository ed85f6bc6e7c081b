#pragma once
// Puts ImGui's draw lists on the screen with one program: plain-colour shapes take their colour
// from the font atlas's white texel. Drawing them with a program of their own, without the
// lookup, gained no measurable frame rate in Mesa's llvmpipe and cost it about 1 MB for the
// second program.

#include "platform/desktop/GlShader.h"

struct ImDrawData;

namespace cl {

class UiDrawData {
public:
    UiDrawData();  // needs a current GL context
    ~UiDrawData();
    UiDrawData(const UiDrawData&) = delete;
    UiDrawData& operator=(const UiDrawData&) = delete;

    // Draws into the bound framebuffer of this pixel size; GL state is left as drawing needs it
    // (blending and scissor on, depth test and culling off).
    void draw(const ImDrawData& data, int width, int height);

private:
    GlProgram program_;
    unsigned vao_ = 0, vbo_ = 0, ebo_ = 0;
};

}  // namespace cl
