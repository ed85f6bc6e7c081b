// A real window under the virtual X server.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "platform/core/Engine.h"
#include "platform/desktop/Screenshot.h"
#include "platform/desktop/Window.h"
#include "support/TempDir.h"

namespace cl {
namespace {

// Clears the back buffer to one flat colour, saves it as a PNG and decodes that file with
// stb_image, so drawing, reading back and encoding are checked together. A flat colour makes the
// first pixel stand for the whole picture.
TEST(Window, DrawsAFrameThatAScreenshotReadsBack) {
    ASSERT_TRUE(Window::displayAvailable());
    WindowOptions o;
    o.width = 320;
    o.height = 180;
    o.vsync = false;
    Window window(o);
    glm::ivec2 size = window.drawableSize();
    EXPECT_EQ(size, glm::ivec2(320, 180));
    glViewport(0, 0, size.x, size.y);
    glClearColor(0.2f, 0.6f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    test::TempDir dir;
    std::string error;
    // Taken before the swap, since OpenGL leaves the back buffer's contents undefined afterwards.
    ASSERT_TRUE(saveScreenshot(size.x, size.y, dir / "shot.png", error)) << error;
    window.swap();

    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load((dir / "shot.png").string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 180);
    // Clear colours scale by 255: 0.2 gives 51 and 0.6 gives 153, with 2 allowed for rounding.
    EXPECT_NEAR(px[0], 51, 2);
    EXPECT_NEAR(px[1], 153, 2);
    EXPECT_NEAR(px[2], 255, 2);
    stbi_image_free(px);
}

}  // namespace
}  // namespace cl
