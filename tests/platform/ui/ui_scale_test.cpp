// The player's UI scale on top of the canvas's own: every widget grows or shrinks with it, within
// its bounds; a panel grows only as far as its layout still fits, and a window never leaves the
// screen.
#include <cmath>

#include "UiFixture.h"

namespace cl::test {
namespace {

TEST_F(UiTest, TheUiScaleMultipliesTheCanvasScaleWithinItsBounds) {
    SceneObject corner = engine.createObject("Coins", canvas);
    corner.addComponent<RectTransform>()->place({1, 1}, {200, 80}, {-10, -10});
    struct Case {
        float asked, inForce;
    };
    // The screen is the reference size: the canvas's own scale is 1.
    for (Case c : {Case{1.25f, 1.25f}, Case{3.0f, 1.5f}, Case{0.1f, 0.75f}, Case{NAN, 0.75f}, Case{1.0f, 1.0f}}) {
        SCOPED_TRACE(c.asked);
        ui.setUiScale(c.asked);
        EXPECT_FLOAT_EQ(ui.uiScale(), c.inForce);
        UiRect r = *ui.rectOf(corner);
        EXPECT_NEAR(r.w, 200 * c.inForce, 1e-3f);
        EXPECT_NEAR(r.h, 80 * c.inForce, 1e-3f);
        EXPECT_NEAR(r.right(), 1920 - 10 * c.inForce, 1e-3f) << "still in its corner";
    }
}

TEST_F(UiTest, APanelGrowsOnlyWhileItsLayoutFitsAndAWindowStaysOnTheScreen) {
    // A screen-wide panel that needs 1600 x 900 reference pixels, with a button in it.
    SceneObject screen = engine.createObject("Screen", canvas);
    screen.addComponent<RectTransform>()->stretch(0, 0, 0, 0);
    screen.addComponent<LayoutRoom>()->minimumSize = {1600, 900};
    SceneObject inPanel = box("Button", screen, {0, 0}, {200, 80});
    // A window bigger than the screen grows to at most the screen, with all it holds.
    SceneObject window = box("Window", canvas, {0, 0}, {1600, 900});
    SceneObject inWindow = box("Label", window, {0, 0}, {200, 80});
    struct Case {
        float uiScale, panelScale, windowScale;
    };
    // 1920 x 1080 holds 1600 x 900 up to 1.2; the window is fitted to 84 % of the height.
    const float fitted = 1080 * 0.84f / 900;
    for (Case c : {Case{1.5f, 1.2f, fitted}, Case{1.1f, 1.1f, fitted}, Case{1.0f, 1.0f, 1.0f}, Case{0.75f, 0.75f, 0.75f}}) {
        SCOPED_TRACE(c.uiScale);
        ui.setUiScale(c.uiScale);
        EXPECT_NEAR(ui.rectOf(inPanel)->w, 200 * c.panelScale, 1e-2f);
        UiRect w = *ui.rectOf(window);
        EXPECT_NEAR(w.h, 900 * c.windowScale, 1e-2f);
        EXPECT_NEAR(ui.rectOf(inWindow)->w, 200 * c.windowScale, 1e-2f);
        EXPECT_NEAR(w.x + w.w * 0.5f, 960, 1e-2f) << "centred as placed";
        EXPECT_GE(w.y, 0.0f);
        EXPECT_LE(w.top(), 1080.0f);
    }
}

}  // namespace
}  // namespace cl::test
