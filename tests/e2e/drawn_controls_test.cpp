// The on-screen controls of the game's own level as they are drawn: a pedal under a finger is drawn
// pressed until the finger lifts, and the steering wheel turns on screen as far as it steers.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/controls/OnScreenControls.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/VectorGraphic.h"
#include "platform/vehicle/VehicleService.h"
#include "support/ContentLevel.h"

namespace cl::test {
namespace {

constexpr const char* kControls = "/Canvas/AllControlls";

// The draw list's shapes item of an object; null when it draws none.
const DrawItem* shapesOf(UiSystem& ui, SceneObject o) {
    for (const DrawItem& d : ui.drawList())
        if (d.kind == DrawKind::Shapes && d.object == o) return &d;
    return nullptr;
}

struct Controls : ContentLevel {
    Controls() : ContentLevel(ModeSelected::OffroadWorld, 0) {}
    UiSystem& ui() { return engine.service<UiSystem>(); }
    glm::vec2 centre(const std::string& path) { return ui().rectOf(find(path))->center(); }
    void mouse(glm::vec2 at, bool down) {
        engine.input().setMousePosition(at);
        engine.input().setMouseButton(MouseButton::Left, down);
        driver.step(1);
    }
};

TEST(DrawnControls, APedalIsDrawnPressedWhileHeld) {
    Controls g;
    ASSERT_TRUE(g.started);
    ASSERT_TRUE(g.ui().press("/Canvas/StartEngineBtn"));
    g.driver.step(1);
    std::string pedal = std::string(kControls) + "/Throttle";
    SceneObject icon = g.find(pedal + "/Pedal");
    ASSERT_NE(shapesOf(g.ui(), icon), nullptr);
    EXPECT_FALSE(shapesOf(g.ui(), icon)->pressed);

    g.mouse(g.centre(pedal), true);
    g.driver.step(1);
    EXPECT_TRUE(shapesOf(g.ui(), icon)->pressed);
    EXPECT_FLOAT_EQ(g.engine.service<VehicleService>().input().throttle, 1.0f);

    g.mouse(g.centre(pedal), false);
    g.driver.step(1);
    EXPECT_FALSE(shapesOf(g.ui(), icon)->pressed);
}

TEST(DrawnControls, TheWheelTurnsOnScreenAsFarAsItSteers) {
    Controls g;
    ASSERT_TRUE(g.started);
    g.engine.service<VehicleService>().setControlScheme(ControlScheme::SteeringWheel);
    ASSERT_TRUE(g.ui().press("/Canvas/StartEngineBtn"));
    g.driver.step(2);
    std::string wheelPath = std::string(kControls) + "/Steering/Wheel";
    SceneObject wheel = g.find(wheelPath);
    ASSERT_TRUE(wheel.shownInHierarchy());
    glm::vec2 c = g.centre(wheelPath);
    float r = g.ui().rectOf(wheel)->w * 0.4f;

    // A finger on the top of the rim drawn round to its right side: a quarter turn clockwise.
    g.mouse(c + glm::vec2(0.0f, r), true);
    for (int i = 1; i <= 9; ++i) {
        float a = (90.0f - 10.0f * static_cast<float>(i)) / 57.2957795f;
        g.mouse(c + glm::vec2(std::cos(a), std::sin(a)) * r, true);
    }
    auto* controls = g.find(kControls).getComponent<OnScreenControls>();
    EXPECT_NEAR(controls->wheelAngle(), 90.0f, 1.0f);
    EXPECT_GT(g.engine.service<VehicleService>().input().steer, 0.5f);
    const DrawItem* drawn = shapesOf(g.ui(), wheel);
    ASSERT_NE(drawn, nullptr);
    EXPECT_TRUE(drawn->pressed);
    // The mark at the top of the rim now sits on its right.
    glm::vec2 mark = drawn->shapes.back().points[0];
    EXPECT_GT(mark.x, 0.6f);
    EXPECT_LT(std::abs(mark.y), 0.2f);
}

}  // namespace
}  // namespace cl::test
