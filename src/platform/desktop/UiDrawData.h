#pragma once
// Puts ImGui's draw lists on the screen. Runs of triangles that are plain colour (their corners
// all at the font atlas's white texel) are drawn without a texture lookup; a software
// rasteriser's UI pixels are mostly such panels, so they cost a blend and no more.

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
    GlProgram textured_, plain_;
    unsigned vao_ = 0, vbo_ = 0, ebo_ = 0;
};

}  // namespace cl
