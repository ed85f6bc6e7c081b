// The widgets are laid out with y up; the picture must not come out upside down.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include "platform/core/Engine.h"
#include "platform/desktop/UiRenderer.h"
#include "platform/desktop/Window.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"
#include "ReadPixel.h"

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

// Player names come in any script: the letters the font has are drawn, anything else (and broken
// UTF-8) as the replacement glyph, never as a question mark that reads as part of the name.
TEST(UiRenderer, NamesDrawInTheFontOrAsTheReplacementGlyph) {
    Window window(quietWindow(64, 64));
    UiRenderer renderer(window.sdlWindow(), window.glContext(), {});
    EXPECT_EQ(renderer.fallbackGlyph(), U'\uFFFD');
    for (char32_t c : {U'Z', U'ë', U'Ł', U'Ø', U'Ω', U'Ж', U'\uFFFD'}) EXPECT_TRUE(renderer.hasGlyph(c)) << int(c);
    EXPECT_FALSE(renderer.hasGlyph(U'漢'));  // drawn as the replacement glyph
}

}  // namespace
}  // namespace cl
