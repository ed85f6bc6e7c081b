// The kept widget tree and layout: what a query sees inside a frame and between frames, canvases
// coming and going, and widgets destroyed while a layout is kept.
#include "UiFixture.h"

#include <functional>

namespace cl::test {
namespace {

// Runs `step` in its per-frame step: game code querying the UI mid-frame.
class FrameProbe : public Behaviour {
    CL_COMPONENT(FrameProbe)
public:
    std::function<void()> step;
protected:
    void update() override {
        if (step) step();
    }
};

TEST_F(UiTest, InsideAFrameWhatIsShownMadeOrDestroyedIsSeenAtOnce) {
    Button* next = button("Next", canvas);
    SceneObject cover = panel("Cover", canvas, {0, 0}, {400, 300});
    cover.hide();
    SceneObject grid = box("Grid", canvas, {0, -300}, {400, 100});
    grid.addComponent<GridLayout>()->cellSize = {100, 100};
    glm::vec2 centre = ui.rectOf(next->object())->center();

    auto* probe = engine.createObject("Probe").addComponent<FrameProbe>();
    std::vector<std::string> seen;
    SceneObject made;
    probe->step = [&] {
        seen.push_back(ui.hitTest(centre).name());  // lays out for this frame
        cover.show();
        seen.push_back(ui.hitTest(centre).name());
        made = box("Cell", grid, {0, 0}, {1, 1});
        seen.push_back(ui.rectOf(made) ? "laid out" : "missing");
        engine.destroyNow(cover);
        engine.destroyNow(next->object());
        seen.push_back(ui.hitTest(centre).alive() ? "something" : "nothing");
        probe->step = {};
    };
    driver.step();
    EXPECT_EQ(seen, (std::vector<std::string>{"Next", "Cover", "laid out", "nothing"}));
    EXPECT_EQ(*ui.rectOf(made), (UiRect{760, 190, 100, 100}));
}

TEST_F(UiTest, AValueWrittenMidFrameShowsAtTheNextLayout) {
    SceneObject knob = box("Knob", canvas, {0, 0}, {100, 100});
    auto* rt = knob.getComponent<RectTransform>();
    auto* probe = engine.createObject("Probe").addComponent<FrameProbe>();
    std::vector<float> xs;
    probe->step = [&] {
        xs.push_back(ui.rectOf(knob)->x);
        rt->anchoredPosition.x += 100;  // as the wheel's knob moves
    };
    driver.step(2);
    EXPECT_EQ(xs, (std::vector<float>{910, 1010}));
    EXPECT_EQ(ui.rectOf(knob)->x, 1110) << "between frames: afresh";

    // What the frame draws at its end has every write of the frame in it.
    knob.addComponent<Image>();
    std::vector<float> drawn;
    engine.addRenderHook([&] { drawn.push_back(ui.drawList().at(0).rect.x); });
    driver.step();
    EXPECT_EQ(xs.back(), 1110);
    EXPECT_EQ(drawn, (std::vector<float>{1210}));
}

TEST_F(UiTest, CanvasesAreFoundWhenMadeAndForgottenWhenTheyGo) {
    // One made before the widget service came, in a second engine.
    Engine early;
    SceneObject old = early.createObject("Old");
    old.addComponent<Canvas>();
    SceneObject w = early.createObject("W", old);
    w.addComponent<RectTransform>();
    UiSystem& earlyUi = installUi(early);
    earlyUi.setScreenSize({1920, 1080});
    EXPECT_TRUE(earlyUi.rectOf(w));

    // A canvas inside another is part of the outer one; equal sort orders keep scene order.
    SceneObject back = engine.createObject("Back");
    auto* backCanvas = back.addComponent<Canvas>();
    SceneObject sky = panel("Sky", back, {0, 0}, {50, 50});
    SceneObject inner = engine.createObject("Inner", canvas);
    inner.addComponent<Canvas>();
    SceneObject badge = panel("Badge", inner, {0, 0}, {10, 10});
    panel("Top", canvas, {0, 0}, {20, 20});
    std::vector<std::string> order;
    for (const DrawItem& d : ui.drawList()) order.push_back(d.object.name());
    EXPECT_EQ(order, (std::vector<std::string>{"Badge", "Top", "Sky"}));

    // Its canvas removed, a tree is no longer laid out; the object itself stays.
    engine.destroyComponent(backCanvas);
    EXPECT_FALSE(ui.rectOf(sky));
    EXPECT_TRUE(ui.rectOf(badge));
    engine.destroyNow(canvas);
    EXPECT_TRUE(ui.drawList().empty());
}

}  // namespace
}  // namespace cl::test
