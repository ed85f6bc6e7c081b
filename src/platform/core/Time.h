#pragma once
#include <cstdint>

namespace cl {

// Frame clock. Scaled time drives gameplay, waits and delayed calls; unscaled time runs on at
// timeScale 0. Totals are doubles so that a long session keeps millisecond precision.
struct Time {
    double time = 0.0;              // scaled seconds since the engine started
    double unscaledTime = 0.0;      // real (or driver) seconds since the engine started
    float deltaTime = 0.0f;         // scaled length of this frame
    float unscaledDeltaTime = 0.0f; // unscaled length of this frame
    float timeScale = 1.0f;
    float fixedDeltaTime = 1.0f / 60.0f;  // physics step
    float maximumDeltaTime = 1.0f / 3.0f; // a long stall counts as this much, not more
    int maxFixedStepsPerFrame = 8;
    int targetFrameRate = 60;
    std::uint64_t frameCount = 0;  // frames started so far (the running frame's number)
};

}  // namespace cl
