#pragma once
// Runs an engine without a window at a fixed frame time: tests, benchmarks, the autopilot.

#include <functional>

#include "platform/core/Engine.h"

namespace cl {

class HeadlessDriver {
public:
    explicit HeadlessDriver(Engine& engine, float frameSeconds = 1.0f / 60.0f)
        : engine_(engine), frameSeconds_(frameSeconds) {
        engine_.scenes().setWaitForPreparation(true);
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames && !engine_.quitRequested(); ++i) engine_.frame(frameSeconds_);
    }
    // Frames until `seconds` of unscaled time have passed.
    void runFor(double seconds) {
        double end = engine_.time().unscaledTime + seconds - frameSeconds_ * 0.5;
        while (engine_.time().unscaledTime < end && !engine_.quitRequested()) engine_.frame(frameSeconds_);
    }
    // Frames until done() holds (true) or maxSeconds of unscaled time pass (false).
    bool runUntil(const std::function<bool()>& done, double maxSeconds) {
        double end = engine_.time().unscaledTime + maxSeconds;
        while (!done()) {
            if (engine_.time().unscaledTime >= end || engine_.quitRequested()) return false;
            engine_.frame(frameSeconds_);
        }
        return true;
    }
    float frameSeconds() const { return frameSeconds_; }

private:
    Engine& engine_;
    float frameSeconds_;
};

}  // namespace cl
