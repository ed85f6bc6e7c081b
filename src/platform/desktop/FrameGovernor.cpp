#include "platform/desktop/FrameGovernor.h"

#include <cmath>

#include "platform/core/Log.h"

namespace cl {

void FrameGovernor::frameTook(double seconds, int drawn) {
    if (!std::isfinite(seconds) || seconds < 0.0) return;
    // A frame late by less than a tenth is vsync's jitter, not a miss.
    bool late = seconds > kBudgetSeconds * 1.1;
    // A single very long frame (a scene load, the window dragged) says nothing about drawing.
    if (seconds > 0.25) seconds = 0.25;
    recent_.push_back({seconds, late});
    recentTime_ += seconds;
    recentLate_ += late;
    // Keep just enough frames to span the window.
    while (recentTime_ - recent_.front().seconds >= kWindowSeconds) {
        recentTime_ -= recent_.front().seconds;
        recentLate_ -= recent_.front().late;
        recent_.pop_front();
    }
    if (recentTime_ < kWindowSeconds) return;
    int frames = static_cast<int>(recent_.size());
    if (recentLate_ < frames * kMissedShare || drawn <= 0) return;
    double lateTime = 0.0;
    for (const Frame& f : recent_)
        if (f.late) lateTime += f.seconds;
    cap_ = drawn - 1;
    lastStep_ = str("renderer: ", recentLate_, " of ", frames, " frames over ", kBudgetSeconds * 1000.0, " ms in ",
                    recentTime_, " s (", lateTime / recentLate_ * 1000.0, " ms each): quality ", drawn, " -> ",
                    cap_);
    log::info(lastStep_);
    forget();  // the next step only after as long again at the new level
}

void FrameGovernor::forget() {
    recent_.clear();
    recentTime_ = 0.0;
    recentLate_ = 0;
}

void FrameGovernor::choiceChanged() {
    cap_ = 3;
    forget();
}

}  // namespace cl
