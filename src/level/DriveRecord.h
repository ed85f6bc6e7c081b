#pragma once
// How a level was driven, for the stars on the results card: how hard the bus came into its
// stops and how often it knocked into something. A knock is a loss of speed no brake can give:
// more than `knockSpeedLoss` m/s within a tenth of a second. Samples taken while the bus is held
// (kinematic at a stop, during a reset) are left out, so a hold or a teleport is not a knock.

#include <deque>

#include <glm/vec3.hpp>

namespace cl {

struct StarRules {
    float timeShare = 1.0f / 3.0f;  // of the level's time limit left at the end
    float gentleStopKmh = 25.0f;    // the fastest a stop may take the bus and still count as gentle
    float knockSpeedLoss = 2.5f;    // m/s lost within knockWindow
    float knockWindow = 0.1f;       // seconds
    float knockCooldown = 1.0f;     // seconds: one crash, however it bounces, is one knock
};

class DriveRecord {
public:
    explicit DriveRecord(StarRules rules = {}) : rules_(rules) {}

    // One frame of the bus moving freely: its velocity, and the frame's length.
    void sample(glm::vec3 velocity, float dt);
    // The bus is held this frame: what it did before does not run on into what comes after.
    void held();
    // A stop took the bus at this speed.
    void stopArrival(float speedKmh);

    int knocks() const { return knocks_; }
    int hardStops() const { return hardStops_; }
    int stops() const { return stops_; }

    // One star for finishing, one for a third of the time left (or no time limit), one for gentle
    // stops with no knock on the way: 1 to 3.
    int stars(float secondsLeft, float timeLimit) const;
    bool onTime(float secondsLeft, float timeLimit) const {
        return timeLimit <= 0.0f || secondsLeft >= rules_.timeShare * timeLimit;
    }

private:
    struct Sample {
        float time;
        float speed;  // over the ground, m/s
    };
    StarRules rules_;
    std::deque<Sample> recent_;
    float clock_ = 0.0f;
    float lastKnock_ = -1e9f;
    int knocks_ = 0;
    int hardStops_ = 0;
    int stops_ = 0;
};

}  // namespace cl
