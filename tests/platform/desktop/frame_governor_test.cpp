// The frame-time governor: a step down after seconds of late frames, never up past the choice.
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/desktop/FrameGovernor.h"

namespace cl {
namespace {

// Feeds `seconds` of frames of `each` seconds drawn at the governor's quality for `chosen`.
void play(FrameGovernor& g, int chosen, double each, double seconds) {
    for (double t = 0; t < seconds; t += each) g.frameTook(each, g.qualityFor(chosen));
}

TEST(FrameGovernor, StepsDownOnceAfterSecondsOfLateFramesAndLogsIt) {
    FrameGovernor g;
    log::clearRecent();
    play(g, 2, 1 / 60.0, 10.0);  // on time
    play(g, 2, 0.017, 10.0);     // vsync jitter, not late
    EXPECT_EQ(g.qualityFor(2), 2);

    play(g, 2, 0.024, 2.0);  // late, but not for long enough yet
    EXPECT_EQ(g.qualityFor(2), 2);
    play(g, 2, 0.024, 1.5);
    EXPECT_EQ(g.qualityFor(2), 1);
    EXPECT_EQ(g.qualityFor(3), 1) << "never above the cap";
    EXPECT_EQ(g.qualityFor(0), 0) << "never above the choice";
    EXPECT_TRUE(log::contains("quality 2 -> 1"));
    EXPECT_NE(g.lastStep().find("ms"), std::string::npos) << g.lastStep();

    // On time at the lower level: it stays there, with no more lines.
    std::string step = g.lastStep();
    play(g, 2, 1 / 60.0, 20.0);
    EXPECT_EQ(g.qualityFor(2), 1);
    EXPECT_EQ(g.lastStep(), step);

    // Still too slow: one more step, and none below the lowest level.
    play(g, 2, 0.030, 3.5);
    EXPECT_EQ(g.qualityFor(2), 0);
    play(g, 2, 0.030, 10.0);
    EXPECT_EQ(g.qualityFor(2), 0);
    EXPECT_TRUE(log::contains("quality 1 -> 0"));

    // A new choice by the player starts afresh.
    g.choiceChanged();
    EXPECT_EQ(g.qualityFor(3), 3);
}

TEST(FrameGovernor, AFewLongFramesAmongOnTimeOnesAreNotSlowness) {
    FrameGovernor g;
    for (int i = 0; i < 5; ++i) {
        g.frameTook(0.8, 2);  // a scene load
        play(g, 2, 1 / 60.0, 1.0);
    }
    g.frameTook(-1.0, 2);
    g.frameTook(std::numeric_limits<double>::quiet_NaN(), 2);
    EXPECT_EQ(g.qualityFor(2), 2);
    EXPECT_TRUE(g.lastStep().empty());
}

}  // namespace
}  // namespace cl
