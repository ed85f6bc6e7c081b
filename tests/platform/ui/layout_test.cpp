#include "UiFixture.h"

namespace cl::test {
namespace {

TEST_F(UiTest, AnchorsLayOutPanelsForAnyScreenShape) {
    // Inset 20 on every side, and a 200 × 80 box 10 from the top-right corner.
    SceneObject window = engine.createObject("Window", canvas);
    window.addComponent<RectTransform>()->stretch(20, 20, 20, 20);
    window.addComponent<Panel>();
    SceneObject corner = engine.createObject("Coins", canvas);
    corner.addComponent<RectTransform>()->place({1, 1}, {200, 80}, {-10, -10});
    // Centred in the window, half its width.
    SceneObject inner = engine.createObject("Inner", window);
    auto* rt = inner.addComponent<RectTransform>();
    rt->anchorMin = {0.25f, 0.5f};
    rt->anchorMax = {0.75f, 0.5f};
    rt->sizeDelta = {0, 100};

    struct Case {
        const char* name;
        glm::vec2 screen;
    };
    for (Case c : {Case{"4:3", {1024, 768}}, Case{"4:3 at reference height", {1440, 1080}},
                   Case{"16:9", {1920, 1080}}, Case{"21:9", {2560, 1080}}}) {
        SCOPED_TRACE(c.name);
        ui.setScreenSize(c.screen);
        float s = c.screen.y / 1080.0f;  // the canvas follows the height
        float w = c.screen.x, h = c.screen.y;
        auto near = [](UiRect a, UiRect b) {
            EXPECT_NEAR(a.x, b.x, 1e-3f);
            EXPECT_NEAR(a.y, b.y, 1e-3f);
            EXPECT_NEAR(a.w, b.w, 1e-3f);
            EXPECT_NEAR(a.h, b.h, 1e-3f);
        };
        near(*ui.rectOf(window), {20 * s, 20 * s, w - 40 * s, h - 40 * s});
        near(*ui.rectOf(corner), {w - 210 * s, h - 90 * s, 200 * s, 80 * s});
        float innerW = (w - 40 * s) * 0.5f;
        near(*ui.rectOf(inner), {20 * s + innerW * 0.5f, h * 0.5f - 50 * s, innerW, 100 * s});
        // Drawn rectangles stay on the screen.
        for (const DrawItem& d : ui.drawList()) {
            EXPECT_GE(d.rect.x, 0.0f);
            EXPECT_LE(d.rect.right(), w + 1e-3f);
        }
    }
}

TEST(CanvasScale, BlendsWidthAndHeightOrPicksOne) {
    Canvas c;
    c.referenceResolution = {1920, 1080};
    c.matchWidthOrHeight = 0.5f;
    EXPECT_NEAR(c.scaleFor({2560, 1080}), std::sqrt(2560.0f / 1920.0f), 1e-5f);
    EXPECT_NEAR(c.scaleFor({1920, 1080}), 1.0f, 1e-6f);
    c.screenMatchMode = ScreenMatchMode::Expand;
    EXPECT_NEAR(c.scaleFor({1024, 768}), 1024.0f / 1920.0f, 1e-6f);
    c.screenMatchMode = ScreenMatchMode::Shrink;
    EXPECT_NEAR(c.scaleFor({1024, 768}), 768.0f / 1080.0f, 1e-6f);
    c.scaleMode = CanvasScaleMode::ConstantPixelSize;
    c.scaleFactor = 2.0f;
    EXPECT_EQ(c.scaleFor({640, 480}), 2.0f);
    c.referenceResolution = {0, 0};  // nonsense from content falls back, never divides by zero
    c.scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    EXPECT_EQ(c.scaleFor({640, 480}), 1.0f);
}

TEST_F(UiTest, AGridPlacesItsChildrenRowByRow) {
    // 500 × 300 at the centre of a 1920 × 1080 screen: top-left corner at (710, 690).
    SceneObject grid = box("Levels", canvas, {0, 0}, {500, 300});
    auto* g = grid.addComponent<GridLayout>();
    g->cellSize = {100, 50};
    g->spacing = {10, 5};
    g->padding = {8, 0, 4, 0};
    g->columns = 2;
    std::vector<SceneObject> cells;
    for (int i = 0; i < 5; ++i) cells.push_back(box("Level" + std::to_string(i), grid, {999, 999}, {1, 1}));
    cells[1].hide();  // hidden children leave no gap

    auto at = [&](int i) { return *ui.rectOf(cells[i]); };
    EXPECT_EQ(at(0), (UiRect{718, 636, 100, 50}));
    EXPECT_EQ(at(2), (UiRect{828, 636, 100, 50}));
    EXPECT_EQ(at(3), (UiRect{718, 581, 100, 50}));
    EXPECT_EQ(at(4), (UiRect{828, 581, 100, 50}));

    // With no column count, as many as fit: (500 - 8 + 10) / 110 → 4.
    g->columns = 0;
    EXPECT_EQ(at(4), (UiRect{1048, 636, 100, 50}));

    // Copies of a template under the grid join it in order.
    SceneObject tpl = box("Entry", canvas, {0, 0}, {1, 1});
    tpl.hide();
    SceneObject copy = engine.instantiate(tpl, grid);
    copy.show();
    EXPECT_EQ(*ui.rectOf(copy), (UiRect{718, 581, 100, 50}));
}

TEST_F(UiTest, AListWithFitContentIsAsLongAsItsEntries) {
    SceneObject list = engine.createObject("List", canvas);
    auto* rt = list.addComponent<RectTransform>();
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 1};
    rt->sizeDelta = {0, 0};
    auto* l = list.addComponent<ListLayout>();
    l->spacing = 10;
    l->padding = {0, 0, 20, 20};
    l->fitContent = true;
    for (int i = 0; i < 3; ++i) box("Row" + std::to_string(i), list, {0, 0}, {50, 100});

    EXPECT_EQ(*ui.rectOf(list), (UiRect{0, 1080 - 360, 1920, 360}));  // 20 + 3·100 + 2·10 + 20
    EXPECT_EQ(*ui.rectOf(list.child(1)), (UiRect{0, 1080 - 20 - 210, 1920, 100}));
}

class ScrollTest : public UiTest {
protected:
    ScrollTest() {
        // A 400 × 300 window over a list of 10 rows of 100: 700 to scroll.
        SceneObject view = box("Rewards", canvas, {0, 0}, {400, 300});
        view.addComponent<Image>();
        sv = view.addComponent<ScrollView>();
        content = engine.createObject("Content", view);
        auto* rt = content.addComponent<RectTransform>();
        rt->anchorMin = {0, 1};
        rt->anchorMax = {1, 1};
        rt->pivot = {0.5f, 1};
        rt->sizeDelta = {0, 0};
        auto* l = content.addComponent<ListLayout>();
        l->fitContent = true;
        for (int i = 0; i < 10; ++i) {
            Button* b = button("Day" + std::to_string(i + 1), content, {0, 0}, {400, 100});
            b->onClick.add(recorder, "UiRecorder.Hit", i + 1);
        }
        sv->content = content;
        sv->onValueChanged.add(recorder, "UiRecorder.Value");
    }
    ScrollView* sv = nullptr;
    SceneObject content;
};

TEST_F(ScrollTest, PositionIsClampedAndMovesTheContent) {
    UiRect view = *ui.rectOf(sv->object());
    EXPECT_EQ(ui.rectOf(content)->top(), view.top());  // 1: the top
    EXPECT_EQ(sv->contentSizePx, glm::vec2(400, 1000));

    sv->setVerticalNormalizedPosition(1.5f);
    EXPECT_EQ(sv->verticalNormalizedPosition, 1.0f);
    EXPECT_TRUE(recorder->calls.empty());  // no change, no call
    sv->setVerticalNormalizedPosition(-0.5f);
    EXPECT_EQ(sv->verticalNormalizedPosition, 0.0f);
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"Value 0.000000"});
    sv->setVerticalNormalizedPosition(std::nanf(""));
    EXPECT_EQ(sv->verticalNormalizedPosition, 0.0f);
    EXPECT_EQ(ui.rectOf(content)->y, view.y);  // 0: the bottom

    // Rows scrolled away are clipped: out of view for a press; the last row is in view.
    EXPECT_EQ(ui.press("/Canvas/Rewards/Content/Day1").outcome, PressOutcome::OutOfView);
    EXPECT_TRUE(ui.press("/Canvas/Rewards/Content/Day10"));
    for (const DrawItem& d : ui.drawList()) {
        if (d.object.parent() == content) {
            EXPECT_TRUE(d.clipped);
        }
    }
}

// A tap lands on what the player sees: a row scrolled out of the viewport takes no tap at the spot
// where it would be drawn, while a row in view does.
TEST_F(ScrollTest, ATapOutsideTheViewportMissesTheRowsClippedThere) {
    sv->setVerticalNormalizedPosition(0.0f);  // scrolled to the bottom: the first rows are out of view
    recorder->calls.clear();
    UiRect view = *ui.rectOf(sv->object());
    const UiRect screen{0, 0, 1920, 1080};
    int hidden = 0;
    for (int i = 1; i <= 10; ++i) {
        SceneObject row = content.find("Day" + std::to_string(i));
        glm::vec2 c = ui.rectOf(row)->center();
        if (!screen.contains(c) || view.contains(c)) continue;
        ++hidden;
        ui.pointerDown(c);
        ui.pointerUp(c);
        EXPECT_TRUE(recorder->calls.empty()) << "Day" << i << " was tapped outside the viewport";
    }
    ASSERT_GT(hidden, 0) << "the fixture must leave a row on screen but outside the viewport";

    glm::vec2 last = ui.rectOf(content.find("Day10"))->center();
    ASSERT_TRUE(view.contains(last));
    ui.pointerDown(last);
    ui.pointerUp(last);
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"Hit 10"});
}

TEST_F(ScrollTest, DraggingScrollsAndIsNotATap) {
    UiRect view = *ui.rectOf(sv->object());
    glm::vec2 c = view.center();
    ui.pointerDown(c);
    ui.pointerMove(c + glm::vec2(0, 70));  // content up by 70 of 700
    ui.pointerUp(c + glm::vec2(0, 70));
    EXPECT_NEAR(sv->verticalNormalizedPosition, 0.9f, 1e-5f);
    for (const std::string& call : recorder->calls) EXPECT_EQ(call.rfind("Hit", 0), std::string::npos) << call;

    ui.scroll(c, -10.0f);  // wheel towards the player: further down
    EXPECT_NEAR(sv->verticalNormalizedPosition, 0.9f - 300.0f / 700.0f, 1e-5f);
}

}  // namespace
}  // namespace cl::test
