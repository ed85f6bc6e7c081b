#pragma once
// Swings a figure's legs and arms while it walks: however it is moved (a path follower on it or
// on an object above it), the distance it covers turns the stride, and the swing fades in as it
// sets off and out as it stops, so a passenger waiting at a stop stands still.
//
//   { "type": "WalkCycle", "leftLeg": "Legs/LegL", "rightLeg": "Legs/LegR",
//     "leftArm": "Body/ArmL", "rightArm": "Body/ArmR", "swing": 28, "stride": 1.4 }
//
// Each limb turns about its own X axis at its joint (the object's origin): legs and arms on the
// same side swing opposite ways.

#include <glm/vec3.hpp>

#include "platform/core/Object.h"

namespace cl {

class TypeRegistry;

class WalkCycle : public Behaviour {
    CL_COMPONENT(WalkCycle)
public:
    SceneObject leftLeg, rightLeg, leftArm, rightArm;
    float swing = 28.0f;   // degrees each way of a leg at a full stride; arms swing 0.8 of it
    float stride = 1.4f;   // metres covered in one full cycle (a step of each foot)
    float fullSpeed = 0.8f;  // m/s at which the swing is full

    float phase() const { return phase_; }  // radians, grows with the distance walked
    float amount() const { return amount_; }  // 0 standing .. 1 a full swing

protected:
    void start() override;
    void update() override;

private:
    void pose(float angle);
    glm::vec3 last_{0.0f};
    bool seen_ = false;
    float phase_ = 0.0f, amount_ = 0.0f;
};

void registerWalkCycleTypes(TypeRegistry& registry);

}  // namespace cl
