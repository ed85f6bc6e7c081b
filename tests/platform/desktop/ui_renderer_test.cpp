// The widgets are laid out with y up; the picture must not come out upside down.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include "platform/core/Engine.h"
#include "platform/desktop/Screenshot.h"
#include "platform/desktop/UiRenderer.h"
#include "platform/desktop/Window.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"
#include "ReadPixel.h"
#include "support/TempDir.h"

namespace cl {
namespace {

using test::readPixel;

WindowOptions quietWindow(int width, int height) {
    WindowOptions o;
    o.width = width;
    o.height = height;
    o.vsync = false;
    return o;
}

// A red panel on a canvas of its own, stretched between its anchors.
void redPanel(Engine& engine, glm::vec2 anchorMin, glm::vec2 anchorMax) {
    SceneObject canvas = engine.createObject("Canvas");
    canvas.addComponent<Canvas>();
    SceneObject band = engine.createObject("Panel", canvas);
    auto* rt = band.addComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->sizeDelta = {0, 0};
    band.addComponent<Image>()->color = {1.0f, 0.0f, 0.0f, 1.0f};
}

TEST(UiRenderer, APanelAnchoredToTheTopIsDrawnAtTheTopOfTheWindow) {
    Window window(quietWindow(320, 180));
    Engine engine;
    UiSystem& ui = installUi(engine);
    // A red band over the top quarter, the rest of the window left black.
    redPanel(engine, {0.0f, 0.75f}, {1.0f, 1.0f});

    UiRenderer renderer(window.sdlWindow(), window.glContext(), {});
    glViewport(0, 0, 320, 180);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer.render(ui, 320, 180);

    test::Pixel top = readPixel(160, 170);  // GL rows count from the bottom
    test::Pixel bottom = readPixel(160, 10);
    EXPECT_GT(top.r, 200) << "the band belongs at the top";
    EXPECT_LT(top.g, 30);
    EXPECT_LT(bottom.r, 30) << "nothing was placed at the bottom";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Items drawn over the widgets (the house ads) land on top, cut to their clip; and the clip of the
// last one drawn does not hold the next frame's clear to its corner.
TEST(UiRenderer, ItemsDrawnOverTheWidgetsAreCutToTheirClipAndLeaveTheNextClearWhole) {
    Window window(quietWindow(320, 180));
    Engine engine;
    UiSystem& ui = installUi(engine);
    redPanel(engine, {0.0f, 0.0f}, {1.0f, 1.0f});

    UiRenderer renderer(window.sdlWindow(), window.glContext(), {});
    // A blue square cut to the left half of the window, then a word clipped to a small box.
    DrawItem square;
    square.rect = {0, 0, 320, 180};
    square.clipped = true;
    square.clip = {0, 0, 160, 180};
    square.color = {0.0f, 0.0f, 1.0f, 1.0f};
    DrawItem word;
    word.kind = DrawKind::Text;
    word.rect = {10, 10, 40, 20};
    word.text = "Ad";
    word.fontSizePx = 12;
    renderer.setExtra([&](int, int h) { renderer.drawOver({square, word}, h); });
    glViewport(0, 0, 320, 180);
    renderer.render(ui, 320, 180);
    EXPECT_GT(readPixel(80, 120).b, 200) << "over the widgets";
    EXPECT_GT(readPixel(240, 120).r, 200) << "cut to its clip";

    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    for (auto [x, y] : {std::pair(5, 5), std::pair(300, 170)}) EXPECT_GT(readPixel(x, y).g, 200) << x << "," << y;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A sprite folder with one picture, w x h, of opaque red and clear black texels in turn.
struct CheckeredSprite {
    test::TempDir dir;
    CheckeredSprite(int w, int h) {
        std::vector<unsigned char> rgba(static_cast<std::size_t>(w * h * 4), 0);
        for (int i = 0; i < w * h; ++i)
            if ((i % w + i / w) % 2 == 0) {
                rgba[static_cast<std::size_t>(i * 4)] = 255;
                rgba[static_cast<std::size_t>(i * 4 + 3)] = 255;
            }
        std::string error;
        if (!encodePng(rgba, w, h, dir / "checks.png", error)) ADD_FAILURE() << error;
    }
};

// A picture drawn small is held halved: each texel the mean of four, its colour from the texels
// that show (red, half covered), not darkened by the clear ones.
TEST(UiRenderer, APictureDrawnSmallIsHeldHalvedWithItsColourKept) {
    Window window(quietWindow(64, 64));
    CheckeredSprite sprite(4, 4);
    UiRenderer renderer(window.sdlWindow(), window.glContext(), sprite.dir.path());
    unsigned tex = renderer.texture("checks", 2.0f, 2.0f);
    ASSERT_NE(tex, 0u);
    EXPECT_EQ(renderer.spriteLoadedSize("checks"), std::optional(std::pair(2, 2)));
    std::vector<unsigned char> texels(2 * 2 * 4);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(texels[static_cast<std::size_t>(i * 4)], 255) << i;
        EXPECT_EQ(texels[static_cast<std::size_t>(i * 4 + 1)], 0) << i;
        EXPECT_NEAR(texels[static_cast<std::size_t>(i * 4 + 3)], 128, 1) << i;
    }
    EXPECT_EQ(renderer.texture("missing", 2.0f, 2.0f), 0u) << "no picture: drawn as its colour";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// An ad's picture: full size while drawn large, halved again once it has been drawn small for a
// while, and let go once it is not drawn at all.
TEST(UiRenderer, APictureIsHeldAtTheSizeItIsDrawnAndLetGoWhenNoLongerDrawn) {
    Window window(quietWindow(320, 180));
    Engine engine;
    UiSystem& ui = installUi(engine);
    CheckeredSprite sprite(256, 128);
    UiRenderer renderer(window.sdlWindow(), window.glContext(), sprite.dir.path());
    DrawItem picture;
    picture.kind = DrawKind::Image;
    picture.sprite.name = "checks";
    bool shown = true;
    renderer.setExtra([&](int, int h) {
        if (shown) renderer.drawOver({picture}, h);
    });
    auto frames = [&](long n) {
        for (long i = 0; i < n; ++i) renderer.render(ui, 320, 180);
    };
    picture.rect = {10, 10, 60, 30};  // a banner's corner
    frames(1);
    EXPECT_EQ(renderer.spriteLoadedSize("checks"), std::optional(std::pair(64, 32)));
    picture.rect = {0, 0, 256, 128};  // full screen
    frames(1);
    EXPECT_EQ(renderer.spriteLoadedSize("checks"), std::optional(std::pair(256, 128)));
    picture.rect = {10, 10, 60, 30};
    frames(UiRenderer::kKeepFrames);
    EXPECT_EQ(renderer.spriteLoadedSize("checks"), std::optional(std::pair(256, 128))) << "kept a while";
    frames(2);
    EXPECT_EQ(renderer.spriteLoadedSize("checks"), std::optional(std::pair(64, 32)));
    shown = false;
    frames(UiRenderer::kKeepFrames + 2);
    EXPECT_EQ(renderer.spriteLoadedSize("checks"), std::nullopt);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Player names come in any script: the letters the font has are drawn, anything else (and broken
// UTF-8) as the replacement glyph, never as a question mark that reads as part of the name.
TEST(UiRenderer, NamesDrawInTheFontOrAsTheReplacementGlyph) {
    Window window(quietWindow(64, 64));
    UiRenderer renderer(window.sdlWindow(), window.glContext(), {});
    EXPECT_EQ(renderer.fallbackGlyph(), U'\uFFFD');
    for (char32_t c : {U'Z', U'ë', U'Ł', U'Ø', U'Ω', U'Ж', U'\uFFFD'}) EXPECT_TRUE(renderer.hasGlyph(c)) << int(c);
    EXPECT_FALSE(renderer.hasGlyph(U'漢'));  // drawn as the replacement glyph
    // The symbols the controls, ratings and messages draw are in the atlas.
    for (char32_t c : {U'★', U'☆', U'▶', U'⇦', U'⇨', U'↻', U'→', U'⚠', U'…', U'—', U'×', U'±', U'²'})
        EXPECT_TRUE(renderer.hasGlyph(c)) << int(c);
}

}  // namespace
}  // namespace cl
