/*
 * Turns the distance an object covers over the ground into a swing of legs and arms. Each update
 * measures the horizontal move since the last one, advances a phase by distance and eases an
 * amplitude by speed; pose then turns the limbs by the sine of the phase times that amplitude.
 */
#include "platform/anim/WalkCycle.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"

namespace cl {

namespace {
constexpr float kTwoPi = 6.28318530718f;
}

void WalkCycle::start() {
    last_ = object().position();
    seen_ = true;
}

void WalkCycle::update() {
    glm::vec3 now = object().position();
    float dt = time().deltaTime;
    glm::vec3 moved = now - last_;
    moved.y = 0.0f;
    float d = seen_ ? glm::length(moved) : 0.0f;
    last_ = now;
    seen_ = true;
    if (d > 3.0f) d = 0.0f;  // put somewhere else at once, not walked there
    float speed = dt > 0.0f ? d / dt : 0.0f;
    // At a stride of 1.4 m, moving 0.35 m adds a quarter turn, where the sine peaks. Wrapping with
    // fmod keeps the phase small, so float precision holds on long walks.
    phase_ = std::fmod(phase_ + d / std::max(0.1f, stride) * kTwoPi, kTwoPi);
    // The swing follows the pace within about a fifth of a second.
    float want = std::clamp(speed / std::max(0.05f, fullSpeed), 0.0f, 1.0f);
    float k = std::clamp(dt * 5.0f, 0.0f, 1.0f);
    amount_ += (want - amount_) * k;
    // The easing only approaches zero, so the last trace is cut once the figure rests.
    if (amount_ < 0.01f && want == 0.0f) amount_ = 0.0f;
    pose(std::sin(phase_) * swing * amount_);
}

void WalkCycle::pose(float angle) {
    auto turn = [](SceneObject o, float degrees) {
        if (o.alive()) o.setLocalRotation(glm::angleAxis(glm::radians(degrees), glm::vec3(1, 0, 0)));
    };
    turn(leftLeg, angle);
    turn(rightLeg, -angle);
    turn(leftArm, -0.8f * angle);
    turn(rightArm, 0.8f * angle);
}

void registerWalkCycleTypes(TypeRegistry& r) {
    r.add<WalkCycle>("WalkCycle")
        .field("leftLeg", &WalkCycle::leftLeg)
        .field("rightLeg", &WalkCycle::rightLeg)
        .field("leftArm", &WalkCycle::leftArm)
        .field("rightArm", &WalkCycle::rightArm)
        .field("swing", &WalkCycle::swing)
        .field("stride", &WalkCycle::stride)
        .field("fullSpeed", &WalkCycle::fullSpeed);
}

}  // namespace cl
