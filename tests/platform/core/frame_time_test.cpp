// What one frame may count as: a stall, a broken clock and a machine that cannot keep up.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/Engine.h"

namespace cl {
namespace {

struct Case {
    const char* what;
    float realDelta;
    float countedAs;
};

TEST(FrameTime, AFrameCountsAsItsRealLengthWithinSaneBounds) {
    const float stall = Time{}.maximumDeltaTime;
    const Case cases[] = {
        {"an ordinary frame", 1 / 60.0f, 1 / 60.0f},
        {"a ten-second stall (a dragged window, a debugger)", 10.0f, stall},
        {"a clock that went backwards", -0.5f, 0.0f},
        {"a NaN from a broken clock", std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {"an infinite delta", std::numeric_limits<float>::infinity(), 0.0f},
    };
    for (const Case& c : cases) {
        Engine engine;
        engine.frame(c.realDelta);
        const Time& t = engine.time();
        EXPECT_FLOAT_EQ(t.unscaledDeltaTime, c.countedAs) << c.what;
        EXPECT_FLOAT_EQ(t.deltaTime, c.countedAs) << c.what;
        EXPECT_FLOAT_EQ(static_cast<float>(t.time), c.countedAs) << c.what;
        EXPECT_FLOAT_EQ(static_cast<float>(t.unscaledTime), c.countedAs) << c.what;
    }
}

TEST(FrameTime, ABadTimeScaleNeitherStopsNorReversesTime) {
    Engine engine;
    engine.time().timeScale = std::numeric_limits<float>::quiet_NaN();
    engine.frame(0.1f);
    EXPECT_FLOAT_EQ(engine.time().deltaTime, 0.1f);
    engine.time().timeScale = -2.0f;
    engine.frame(0.1f);
    EXPECT_FLOAT_EQ(engine.time().deltaTime, 0.0f);
}

// A frame far behind runs a bounded number of physics steps and then drops the backlog, so a slow
// machine loses simulated time instead of spending ever longer frames catching up.
TEST(FrameTime, FixedStepsPerFrameAreCappedAndTheBacklogIsDropped) {
    Engine engine;
    Time& t = engine.time();
    t.fixedDeltaTime = 1 / 60.0f;
    t.maximumDeltaTime = 1.0f;  // one frame may stand for 60 steps
    t.maxFixedStepsPerFrame = 8;
    int steps = 0;
    engine.addFixedStepHook([&](float dt) {
        EXPECT_FLOAT_EQ(dt, 1 / 60.0f);
        ++steps;
    });

    engine.frame(1.0f);
    EXPECT_EQ(steps, 8);

    steps = 0;
    engine.frame(0.0f);
    EXPECT_EQ(steps, 0) << "the dropped backlog must not come back in the next frame";

    steps = 0;
    for (int i = 0; i < 60; ++i) engine.frame(1 / 60.0f);
    EXPECT_NEAR(steps, 60, 1) << "an ordinary frame runs one step";
}

}  // namespace
}  // namespace cl
