#pragma once
// Keeps a window's frames on time: when frames keep missing their 16.7 ms for a few seconds, the
// renderer's quality goes down one step (and again, a few seconds later, if that was not enough).
// It only ever lowers: the quality drawn is the lower of the player's (or the automatic) choice
// and this cap, and a new choice by the player starts it afresh. Each step is logged once.

#include <deque>
#include <string>

namespace cl {

class FrameGovernor {
public:
    static constexpr double kBudgetSeconds = 1.0 / 60.0;
    static constexpr double kWindowSeconds = 3.0;  // how long frames must be missing before a step
    static constexpr double kMissedShare = 0.75;   // of the window's frames

    // One frame that took `seconds` from its start to the next frame's start, at quality `drawn`.
    void frameTook(double seconds, int drawn);
    // The quality the renderer may draw at when `chosen` is what the player or the device chose.
    int qualityFor(int chosen) const { return chosen < cap_ ? chosen : cap_; }
    // The player (or the automatic choice) set a new level: start afresh.
    void choiceChanged();
    int cap() const { return cap_; }
    // The line logged with the last step down, for tests.
    const std::string& lastStep() const { return lastStep_; }

private:
    void forget();
    struct Frame {
        double seconds;
        bool late;
    };
    int cap_ = 3;
    std::deque<Frame> recent_;  // the last few seconds of frames
    double recentTime_ = 0.0;
    int recentLate_ = 0;
    std::string lastStep_;
};

}  // namespace cl
