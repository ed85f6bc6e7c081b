// The drive behind the stars: knocks are losses of speed no brake gives, stops count as hard
// above the gentle speed, and the stars add up from finishing, the time left and a clean drive.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "level/DriveRecord.h"

namespace cl::test {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Speed along +z, frame by frame, from `from` for `frames` frames, each frame changed by `perFrame`.
void run(DriveRecord& r, float& v, int frames, float perFrame) {
    for (int i = 0; i < frames; ++i) {
        v = std::max(0.0f, v + perFrame);
        r.sample({0, 0, v}, kDt);
    }
}

// A drive as segments: so many frames, each changing the speed by so much; no frames: held.
struct Segment {
    int frames;
    float perFrame;
};
struct KnockCase {
    const char* name;
    float startSpeed;  // m/s
    std::vector<Segment> segments;
    int knocks;
};

TEST(DriveRecord, AKnockIsASpeedLossNoBrakeGives) {
    const KnockCase cases[] = {
        // 8 m/s² is more than the bus's brakes give.
        {"hard braking from 60 km/h to a standstill", 16.7f, {{60, 0.0f}, {200, -8.0f * kDt}}, 0},
        {"into a wall at 20 km/h", 5.6f, {{30, 0.0f}, {2, -2.8f}, {30, 0.0f}}, 1},
        {"one crash that bounces is one knock", 8.0f, {{30, 0.0f}, {1, -6.0f}, {5, 1.0f}, {1, -5.0f}}, 1},
        {"two crashes seconds apart", 8.0f, {{30, 0.0f}, {1, -8.0f}, {120, 0.1f}, {1, -10.0f}}, 2},
        {"held at a stop from speed, then let go", 3.0f, {{30, 0.0f}, {0, -3.0f}, {30, 0.0f}}, 0},
    };
    for (const KnockCase& c : cases) {
        SCOPED_TRACE(c.name);
        DriveRecord r;
        float v = c.startSpeed;
        for (const Segment& s : c.segments) {
            if (s.frames == 0) {
                r.held();
                v = std::max(0.0f, v + s.perFrame);
            }
            run(r, v, s.frames, s.perFrame);
        }
        EXPECT_EQ(r.knocks(), c.knocks);
    }
    // Climbing and falling is not speed over the ground.
    DriveRecord bumpy;
    for (int i = 0; i < 60; ++i) bumpy.sample({0, (i % 2) ? 6.0f : -6.0f, 5.0f}, kDt);
    EXPECT_EQ(bumpy.knocks(), 0);
}

struct StarCase {
    const char* name;
    float secondsLeft, limit;
    std::vector<float> stopsKmh;
    int knocks;
    int stars;
};

TEST(DriveRecord, StarsForFinishingTheTimeLeftAndACleanDrive) {
    const StarCase cases[] = {
        {"careful and quick", 100, 280, {9, 12}, 0, 3},
        {"exactly a third left", 80, 240, {9}, 0, 3},
        {"just under a third", 79, 240, {9}, 0, 2},
        {"a hard stop", 100, 280, {9, 30}, 0, 2},
        {"a knock", 100, 280, {9}, 1, 2},
        {"late and rough", 10, 280, {40}, 2, 1},
        {"no time limit counts as on time", 0, 0, {}, 0, 3},
    };
    for (const StarCase& c : cases) {
        SCOPED_TRACE(c.name);
        DriveRecord r;
        for (float s : c.stopsKmh) r.stopArrival(s);
        float v = 8.0f;
        for (int k = 0; k < c.knocks; ++k) {
            run(r, v, 120, 8.0f / 120.0f);
            run(r, v, 1, -8.0f);
        }
        EXPECT_EQ(r.stars(c.secondsLeft, c.limit), c.stars);
        EXPECT_EQ(r.knocks(), c.knocks);
    }
}

}  // namespace
}  // namespace cl::test
