/*
 * Speeds go into a short sliding window, and a knock counts when the newest falls too far below
 * the window's fastest; held() empties the window between stretches of driving.
 */
#include "level/DriveRecord.h"

#include <cmath>

namespace cl {

void DriveRecord::sample(glm::vec3 velocity, float dt) {
    if (!std::isfinite(dt) || dt <= 0.0f) return;
    clock_ += dt;
    float speed = std::hypot(velocity.x, velocity.z);
    if (!std::isfinite(speed)) return;
    recent_.push_back({clock_, speed});
    while (!recent_.empty() && recent_.front().time < clock_ - rules_.knockWindow) recent_.pop_front();
    float fastest = 0.0f;
    for (const Sample& s : recent_) fastest = std::max(fastest, s.speed);
    // With the default rules, 10 m/s falling to 7 inside the window loses 3, more than 2.5: a
    // knock.
    if (fastest - speed > rules_.knockSpeedLoss && clock_ - lastKnock_ >= rules_.knockCooldown) {
        ++knocks_;
        lastKnock_ = clock_;
    }
}

void DriveRecord::held() { recent_.clear(); }

void DriveRecord::stopArrival(float speedKmh) {
    ++stops_;
    if (std::abs(speedKmh) > rules_.gentleStopKmh) ++hardStops_;
}

int DriveRecord::stars(float secondsLeft, float timeLimit) const {
    int n = 1;
    if (onTime(secondsLeft, timeLimit)) ++n;
    if (hardStops_ == 0 && knocks_ == 0) ++n;
    return n;
}

}  // namespace cl
