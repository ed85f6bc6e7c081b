// A real window under the virtual X server.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <filesystem>
#include <string>

#include "platform/core/Engine.h"
#include "platform/desktop/Screenshot.h"
#include "platform/desktop/Window.h"
#include "support/TempDir.h"

namespace cl {
namespace {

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
    // Marked rows, GL's counted from the bottom: the top one, the bottom one, and one each side of
    // where the screenshot's read-back strips meet (64 rows each from the top).
    struct Mark {
        int pictureRow;
        unsigned char r, g, b;
    };
    const Mark marks[] = {{0, 255, 0, 0}, {63, 0, 255, 0}, {64, 255, 255, 0}, {179, 255, 0, 255}};
    glEnable(GL_SCISSOR_TEST);
    for (const Mark& m : marks) {
        glScissor(0, size.y - 1 - m.pictureRow, size.x, 1);
        glClearColor(m.r / 255.0f, m.g / 255.0f, m.b / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    test::TempDir dir;
    std::string error;
    ASSERT_TRUE(saveScreenshot(size.x, size.y, dir / "shot.png", error)) << error;
    // A folder that is not there: the reason, and no file.
    EXPECT_FALSE(saveScreenshot(size.x, size.y, dir / "missing" / "shot.png", error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(dir / "missing" / "shot.png"));
    window.swap();

    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load((dir / "shot.png").string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 180);
    auto at = [&](int row, int channel) { return static_cast<int>(px[(row * w + w / 2) * 4 + channel]); };
    for (const Mark& m : marks) {
        SCOPED_TRACE(m.pictureRow);
        EXPECT_EQ(at(m.pictureRow, 0), m.r);
        EXPECT_EQ(at(m.pictureRow, 1), m.g);
        EXPECT_EQ(at(m.pictureRow, 2), m.b);
    }
    EXPECT_NEAR(at(100, 0), 51, 2);
    EXPECT_NEAR(at(100, 1), 153, 2);
    EXPECT_NEAR(at(100, 2), 255, 2);
    stbi_image_free(px);
}

}  // namespace
}  // namespace cl
